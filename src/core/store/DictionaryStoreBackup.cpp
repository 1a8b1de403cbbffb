// Whole-library backups: the streamed export to a file, the in-memory archive, and the two imports.
// Restoring only adds: an entry or a collection whose id the library already has is left as it is.
#include "core/store/DictionaryStore.h"

#include "core/io/ArchiveFile.h"
#include "core/io/ArchiveFileError.h"
#include "core/io/ArchiveWriter.h"
#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"
#include "core/support/FilePaths.h"
#include "core/support/TextRules.h"

#include <QSet>

namespace {

constexpr qsizetype idLimit = 200;

const char* const memoryPath = ":memory:";

LibraryError invalidIDs()
{
    return LibraryError::invalid(QStringLiteral("备份包含重复或无效的词条 ID。"));
}

LibraryError invalidRevisionOrRelation()
{
    return LibraryError::invalid(QStringLiteral("备份中的版本或关联关系无效。"));
}

bool isValidID(const QString& id)
{
    return !id.isEmpty() && !TextRules::hasMoreCharactersThan(id, idLimit);
}

// The entry as it is written: its content validated (a refusal passes through unchanged) and the
// content's own id made the entry's id.
Entry normalised(const Entry& entry)
{
    Entry result = entry;
    result.content = entry.content.validated();
    result.content.id = entry.id;
    return result;
}

// The collection step of both imports: every member must be a known id; a collection whose id the
// library already has is left as it is, any other is written exactly as the backup holds it.
void restoreCollections(const QList<ReadingCollection>& collections, const std::function<bool(const QString&)>& isKnown,
                        SQLiteConnection& db, const std::function<void(const ReadingCollection&)>& saveCollection)
{
    for (const ReadingCollection& collection : collections) {
        for (const QString& id : collection.entryIDs) {
            if (!isKnown(id))
                throw LibraryError::invalid(QStringLiteral("阅读集包含不存在的词条。"));
        }
        if (db.scalar("SELECT COUNT(*) FROM collections WHERE id=?", {SQLValue::text(collection.id)}) == 0)
            saveCollection(collection);
    }
}

}

void DictionaryStore::refuseLibraryFile(const QString& destinationPath) const
{
    // An in-memory library has no file, so nothing is refused.
    if (m_path == QLatin1StringView(memoryPath))
        return;
    // By identity, not by path: another name for the library's folder (a bind mount, a second mount of
    // the same file system) reaches the same files. SQLite keeps the journal files beside the file a
    // link points at; the path's own neighbours are checked as well.
    const QString library = FilePaths::resolved(m_path);
    const QString protectedPaths[] = {
        library,
        library + QStringLiteral("-wal"),
        library + QStringLiteral("-shm"),
        FilePaths::absolute(m_path) + QStringLiteral("-wal"),
        FilePaths::absolute(m_path) + QStringLiteral("-shm"),
    };
    for (const QString& path : protectedPaths) {
        if (FilePaths::sameFile(destinationPath, path))
            throw LibraryError::invalid(QStringLiteral("备份文件不能覆盖正在使用的词库。"));
    }
}

qint64 DictionaryStore::exportArchive(const QString& destinationPath)
{
    // Renaming over the library or its journal files would destroy the open library.
    refuseLibraryFile(destinationPath);

    return withReadTransaction([&] {
        ArchiveWriter writer(destinationPath);
        // The file is written in large pieces: one system call per payload took a third of the export.
        constexpr qsizetype pieceSize = 1 << 20;
        QByteArray piece;
        piece.reserve(pieceSize);
        const auto write = [&](QByteArrayView bytes) {
            if (piece.size() + bytes.size() > pieceSize && !piece.isEmpty()) {
                writer.write(piece);
                piece.resize(0);
            }
            if (bytes.size() >= pieceSize)
                writer.write(bytes);
            else
                piece.append(bytes);
        };
        write(QByteArrayLiteral("{\"schemaVersion\":1,\"exportedAt\":\"") + LibraryJSON::formatDate(now()).toUtf8()
              + QByteArrayLiteral("\",\"entries\":["));

        // Payloads go from the row reader to the file exactly as stored.
        qint64 count = 0;
        m_db->forEachRow("SELECT payload FROM entries ORDER BY rowid", {}, [&](const SQLRow& row) {
            if (count > 0)
                write(",");
            write(row.bytes("payload").value_or(QByteArray()));
            ++count;
        });
        write("],\"collections\":[");
        bool first = true;
        m_db->forEachRow("SELECT payload FROM collections ORDER BY rowid", {}, [&](const SQLRow& row) {
            if (!first)
                write(",");
            write(row.bytes("payload").value_or(QByteArray()));
            first = false;
        });
        write("]}\n");
        writer.write(piece);
        writer.finish();
        return count;
    });
}

LibraryArchive DictionaryStore::exportArchive(bool includeTrash)
{
    return withReadTransaction([&] {
        LibraryArchive archive;
        QSet<QString> exportedIDs;
        const QByteArray sql = includeTrash ? QByteArrayLiteral("SELECT payload FROM entries ORDER BY rowid")
                                            : QByteArrayLiteral("SELECT payload FROM entries WHERE deleted_at IS NULL ORDER BY rowid");
        m_db->forEachRow(sql, {}, [&](const SQLRow& row) {
            Entry entry = Entry::fromJsonText(row.bytes("payload").value_or(QByteArray()));
            exportedIDs.insert(entry.id);
            archive.entries.append(std::move(entry));
        });
        const auto keepExported = [&exportedIDs](QStringList& ids) {
            ids.removeIf([&exportedIDs](const QString& id) { return !exportedIDs.contains(id); });
        };
        if (!includeTrash) {
            for (Entry& entry : archive.entries)
                keepExported(entry.content.relatedIDs);
        }
        archive.collections = collections(includeTrash);
        for (ReadingCollection& collection : archive.collections)
            keepExported(collection.entryIDs);
        archive.schemaVersion = 1;
        archive.exportedAt = now();
        return archive;
    });
}

ImportResult DictionaryStore::importArchive(const LibraryArchive& archive, const QString& actor)
{
    if (archive.schemaVersion != 1)
        throw LibraryError::invalid(QStringLiteral("不支持这个备份版本。"));

    std::lock_guard guard(m_lock);
    const ImportResult imported = withWriteTransaction([&] {
        QSet<QString> existingIDs;
        m_db->forEachRow("SELECT id FROM entries", {}, [&existingIDs](const SQLRow& row) {
            if (std::optional<QString> id = row.value("id"))
                existingIDs.insert(*id);
        });

        QSet<QString> backupIDs;
        for (const Entry& entry : archive.entries) {
            if (!isValidID(entry.id) || backupIDs.contains(entry.id))
                throw invalidIDs();
            backupIDs.insert(entry.id);
        }
        const QSet<QString> knownIDs = existingIDs + backupIDs;

        ImportResult result;
        for (const Entry& backupEntry : archive.entries) {
            const Entry entry = normalised(backupEntry);
            if (existingIDs.contains(entry.id)) {
                ++result.skipped;
                continue;
            }
            if (!entry.deletedAt) {
                const qint64 taken = m_db->scalar("SELECT COUNT(*) FROM entries WHERE title_key=? AND deleted_at IS NULL",
                                                  {SQLValue::text(TextRules::titleKey(entry.content.title))});
                if (taken > 0) {
                    throw LibraryError::invalid(QStringLiteral("备份中的“") + entry.content.title
                                                + QStringLiteral("”与现有词名冲突，导入已取消。请导入到空词库，或使用普通导入合并。"));
                }
            }
            if (entry.revision < 1)
                throw invalidRevisionOrRelation();
            for (const QString& related : entry.content.relatedIDs) {
                if (related == entry.id || !knownIDs.contains(related))
                    throw invalidRevisionOrRelation();
            }
            save(entry, QStringLiteral("import-backup"), actor);
            ++result.created;
        }

        restoreCollections(archive.collections, [&knownIDs](const QString& id) { return knownIDs.contains(id); }, *m_db, [this](const ReadingCollection& collection) { saveCollection(collection); });
        if (!archive.collections.isEmpty())
            result.collectionID = archive.collections.first().id;
        return result;
    });
    return imported;
}

std::optional<ImportResult> DictionaryStore::importArchive(const QString& filePath, const QString& actor)
{
    std::lock_guard guard(m_lock);
    std::optional<ImportResult> imported;
    try {
        imported = withWriteTransaction([&] {
            QSet<QString> existingIDs;
            m_db->forEachRow("SELECT id FROM entries", {}, [&existingIDs](const SQLRow& row) {
                if (std::optional<QString> id = row.value("id"))
                    existingIDs.insert(*id);
            });
            // The ids met in the file are those skipped as existing and those written by this import:
            // the written ones are looked up in the library itself (no other connection can write
            // while this transaction holds the write lock), so memory does not grow with the backup.
            QSet<QString> skippedIDs;
            const auto isInLibrary = [this](const QString& id) {
                return m_db->scalar("SELECT COUNT(*) FROM entries WHERE id=?", {SQLValue::text(id)}) > 0;
            };
            const auto wasSeen = [&](const QString& id) {
                return skippedIDs.contains(id) || (!existingIDs.contains(id) && isInLibrary(id));
            };
            // Relation targets not yet met: a later entry of the file may still be one.
            QSet<QString> pendingRelations;
            QList<ReadingCollection> collections;
            ImportResult result;

            const auto importEntry = [&](const Entry& backupEntry) {
                if (!isValidID(backupEntry.id) || wasSeen(backupEntry.id))
                    throw invalidIDs();
                const Entry entry = normalised(backupEntry);
                if (existingIDs.contains(entry.id)) {
                    skippedIDs.insert(entry.id);
                    ++result.skipped;
                    return;
                }
                if (!entry.deletedAt)
                    validateTitle(entry.content.title, entry.id);
                if (entry.revision < 1 || entry.content.relatedIDs.contains(entry.id))
                    throw invalidRevisionOrRelation();
                for (const QString& related : entry.content.relatedIDs) {
                    if (!existingIDs.contains(related) && !isInLibrary(related))
                        pendingRelations.insert(related);
                }
                save(entry, QStringLiteral("import-backup"), actor);
                ++result.created;
            };
            ArchiveFile::read(filePath, importEntry,
                              [&collections](const ReadingCollection& collection) { collections.append(collection); });

            // A pending target is not an existing entry, so it is known only if this import wrote it.
            for (const QString& related : std::as_const(pendingRelations)) {
                if (!isInLibrary(related))
                    throw LibraryError::invalid(QStringLiteral("备份中的关联关系无效。"));
            }
            // Existing entries and the ones written now are exactly the entries of the library now.
            restoreCollections(collections, isInLibrary, *m_db, [this](const ReadingCollection& collection) { saveCollection(collection); });
            if (!collections.isEmpty())
                result.collectionID = collections.first().id;
            return std::optional<ImportResult>(result);
        });
    } catch (const ArchiveFileError&) {
        // Not a backup at all: the caller may read the file as something else. Already rolled back.
        return std::nullopt;
    }
    return imported;
}

