/*
 * Streams a backup JSON file without loading it whole: a JSONRecordReader hands out one top-level
 * member or array element at a time under a size cap, and each entry or collection is decoded and
 * passed to its callback before the next is read. The top-level object needs schemaVersion 1,
 * exportedAt, entries and collections, no name twice and nothing after its closing brace; unknown
 * members are parsed and dropped. A file that is not an object, has no version, or holds note
 * drafts before any version is reported as ArchiveFileError::notArchive rather than as malformed.
 */
#include "core/io/ArchiveFile.h"

#include "core/io/ArchiveFileError.h"
#include "core/io/JSONRecordReader.h"
#include "core/model/EntryDraft.h"
#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"
#include "core/support/DescribedError.h"

#include <QFile>
#include <QSet>
#include <QVariant>

#include <cerrno>
#include <cmath>
#include <fcntl.h>

namespace {

// Caps passed to reader.value: a member name, one entry or other member value, and one collection.
constexpr qsizetype nameLimit = 4096;
constexpr qsizetype recordLimit = 16'000'000;
constexpr qsizetype collectionLimit = 64'000'000;

LibraryError malformed()
{
    return LibraryError::invalid(QStringLiteral("备份 JSON 不完整或格式无效。"));
}

// QByteArray converts to both overloads of LibraryJSON::parse.
QJsonValue parseJson(QByteArrayView bytes)
{
    return LibraryJSON::parse(bytes);
}

void expect(JSONRecordReader& reader, char wanted)
{
    // No further input counts as a wrong character.
    const std::optional<char> next = reader.peek();
    if (!next || *next != wanted)
        throw malformed();
    reader.consume();
}

QString decodeName(const QByteArray& bytes)
{
    const QJsonValue value = parseJson(bytes);
    if (!value.isString())
        throw DecodingError(QStringLiteral("备份的成员名应为文本。"));
    return value.toString();
}

qint64 decodeVersion(const QByteArray& bytes)
{
    const QJsonValue value = parseJson(bytes);
    if (value.isDouble()) {
        const QVariant variant = value.toVariant();
        // A value kept as an integer is taken as it is; otherwise the double must be whole and
        // below 9e15 in size, so 1.0 passes while 1.5 and 1e300 fail.
        if (variant.typeId() == QMetaType::LongLong)
            return variant.toLongLong();
        const double number = value.toDouble();
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9.0e15)
            return qint64(number);
    }
    throw DecodingError(QStringLiteral("备份的“schemaVersion”应为整数。"));
}

void decodeDate(const QByteArray& bytes)
{
    const QJsonValue value = parseJson(bytes);
    if (!value.isString() || !LibraryJSON::parseDate(value.toString()))
        throw DecodingError(QStringLiteral("备份的“exportedAt”不是有效的日期。"));
}

bool decodesAsDraft(const QByteArray& bytes)
{
    try {
        // Only a DecodingError means not a draft; other exceptions leave this function.
        EntryDraft::fromJson(parseJson(bytes));
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

// Reads the elements of one array member, calling `element` for each; `element` reads the value
// itself so that everything one element allocates is gone before the next is read.
template<typename Element>
void readArray(JSONRecordReader& reader, Element element)
{
    expect(reader, '[');
    // An empty array, "[]", calls element() no times; "[a,b]" calls it twice, once before and once
    // after the comma.
    if (reader.peek() == ']') {
        reader.consume();
        return;
    }
    for (;;) {
        element();
        if (reader.peek() == ',') {
            reader.consume();
            continue;
        }
        expect(reader, ']');
        return;
    }
}

void readEntry(JSONRecordReader& reader, bool versionKnown, const std::function<void(const Entry&)>& handler)
{
    std::optional<Entry> entry;
    {
        // The raw bytes live only in this inner scope, so they are freed before the handler runs.
        const QByteArray bytes = reader.value(recordLimit);
        try {
            entry = Entry::fromJson(parseJson(bytes));
        } catch (const DecodingError&) {
            // Entry content where a stored entry belongs, before any version: a note batch.
            if (!versionKnown && decodesAsDraft(bytes))
                throw ArchiveFileError::notArchive();
            // Any other decoding failure stays the entry's own error.
            throw;
        }
    }
    // With no callback, every entry is still read and validated.
    if (handler)
        handler(*entry);
}

void readCollection(JSONRecordReader& reader, const std::function<void(const ReadingCollection&)>& handler)
{
    std::optional<ReadingCollection> collection;
    {
        const QByteArray bytes = reader.value(collectionLimit);
        collection = ReadingCollection::fromJson(parseJson(bytes));
    }
    if (handler)
        handler(*collection);
}

}

namespace ArchiveFile {

void read(const QString& path, const std::function<void(const Entry&)>& entry,
          const std::function<void(const ReadingCollection&)>& collection, qsizetype chunkSize)
{
    int fd;
    // Retries an open interrupted by a signal.
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw FileSystemError(errno, path, QStringLiteral("打开文件"));
    JSONRecordReader reader(fd, path, chunkSize);

    // Anything but an object at the top, an empty file included, is not a backup.
    if (reader.peek() != '{')
        throw ArchiveFileError::notArchive();
    reader.consume();

    QSet<QString> names;
    bool versionKnown = false;
    if (reader.peek() != '}') {
        for (;;) {
            const QString name = decodeName(reader.value(nameLimit));
            // A repeated name is malformed even when both values would decode.
            if (names.contains(name))
                throw malformed();
            names.insert(name);
            expect(reader, ':');

            // The version may follow entries; entries read before it are checked with versionKnown
            // false, so drafts there still mean notArchive.
            if (name == u"schemaVersion") {
                if (decodeVersion(reader.value(recordLimit)) != 1)
                    throw LibraryError::invalid(QStringLiteral("不支持这个备份版本。"));
                versionKnown = true;
            } else if (name == u"exportedAt") {
                decodeDate(reader.value(recordLimit));
            } else if (name == u"entries") {
                readArray(reader, [&] { readEntry(reader, versionKnown, entry); });
            } else if (name == u"collections") {
                readArray(reader, [&] { readCollection(reader, collection); });
            } else {
                // Parsed only to make sure the value is valid JSON, then dropped.
                parseJson(reader.value(recordLimit));
            }

            if (reader.peek() != ',')
                break;
            reader.consume();
        }
    }
    expect(reader, '}');

    // Any content after the closing brace is malformed.
    if (reader.peek())
        throw malformed();
    // Checked before the other required names, so a file without a version is notArchive even if
    // other members are missing too.
    if (!versionKnown)
        throw ArchiveFileError::notArchive();
    if (!names.contains(QStringLiteral("entries")) || !names.contains(QStringLiteral("collections"))
        || !names.contains(QStringLiteral("exportedAt")))
        throw malformed();
}

}
