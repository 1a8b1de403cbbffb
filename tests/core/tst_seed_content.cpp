/*
 * Checks the seed content a new library starts with. initTestCase copies the seed file into a
 * bundle folder in a temporary directory and loads it once into m_seed. The later slots read that
 * shared m_seed, which QTest allows because it runs initTestCase before any other slot. They check
 * that every draft is valid and unique, that every optional field is used somewhere, and that
 * relations and collection members name only seed ids. The last slot checks that the first open of
 * an empty store writes the whole seed.
 */
#include "TestSupport.h"

#include "core/model/LibraryStats.h"
#include "core/store/SeedContent.h"
#include "core/support/TextRules.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class SeedContentTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        QVERIFY(m_folder.isValid());
        // QFile::copy creates no missing folders and fails when the target already exists, so the
        // folder is made first in a fresh temporary directory.
        QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("Varnoly_DictionaryCore.bundle")));
        QVERIFY(QFile::copy(QStringLiteral(VARNOLY_SEED_FILE), QDir(m_folder.path()).filePath(SeedContent::resourcePath())));
        // Only the temporary folder is listed, so the loader can find no seed file but the one
        // just copied.
        m_seed = SeedContent::load({m_folder.path()});
    }

    void everyEntryIsValidAndUnique()
    {
        // Requiring at least eight entries means the checks below run over a real spread of
        // content, not one or two drafts.
        QVERIFY(m_seed.entries.size() >= 8);
        QSet<QString> ids, titleKeys;
        for (const EntryDraft& draft : std::as_const(m_seed.entries)) {
            // Seed entries need fixed ids so relations and the collection can name them; a missing
            // id is reported with its title.
            QVERIFY2(draft.id.has_value(), qPrintable(draft.title));
            // Comparing the validated copy with the raw draft below shows whether the file already
            // holds drafts in the form validation gives.
            const EntryDraft valid = draft.validated();
            QVERIFY2(!ids.contains(*draft.id), qPrintable(*draft.id));
            ids.insert(*draft.id);
            // A second entry with the same title key would be skipped by the first run.
            QVERIFY2(!titleKeys.contains(TextRules::titleKey(valid.title)), qPrintable(valid.title));
            titleKeys.insert(TextRules::titleKey(valid.title));
            // All entries credit the same source title, and each source link must use the https
            // scheme.
            QCOMPARE(draft.sourceTitle, QStringLiteral("示例概念笔记"));
            QCOMPARE(QUrl(draft.sourceURL).scheme(), QStringLiteral("https"));
            // If validation changed any of these four fields, the entry the store saves would
            // differ from what the file holds.
            QVERIFY2(valid.title == draft.title && valid.summary == draft.summary && valid.category == draft.category
                         && valid.aliases == draft.aliases,
                     qPrintable(draft.title));
        }
    }

    void everyFieldIsUsed()
    {
        bool comparison = false;
        QSet<QString> used;
        for (const EntryDraft& draft : std::as_const(m_seed.entries)) {
            // Kind is not an empty-or-filled field, so whether at least one comparison entry
            // exists is tracked on its own.
            comparison = comparison || draft.kind == EntryKind::Comparison;
            // Pairs each optional field with whether this draft fills it; category counts only
            // when it differs from the default category.
            const QList<std::pair<const char*, bool>> fields{
                {"english", !draft.english.isEmpty()},     {"aliases", !draft.aliases.isEmpty()},
                {"analogy", !draft.analogy.isEmpty()},     {"details", !draft.details.isEmpty()},
                {"caveat", !draft.caveat.isEmpty()},       {"category", draft.category != EntryDraft::defaultCategory()},
                {"sourceExcerpt", !draft.sourceExcerpt.isEmpty()}, {"personalNote", !draft.personalNote.isEmpty()},
                {"relatedIDs", !draft.relatedIDs.isEmpty()},
            };
            for (const auto& [name, present] : fields) {
                if (present)
                    used.insert(QString::fromLatin1(name));
            }
        }
        QVERIFY(comparison);
        // All nine names must be collected across the seed, so each optional field is filled by at
        // least one entry.
        QCOMPARE(used.size(), 9);
    }

    void relationsAndCollectionNameSeedEntries()
    {
        // The first pass gathers every id, so the second pass can accept a relation to an entry
        // that comes later in the list.
        QSet<QString> ids;
        for (const EntryDraft& draft : std::as_const(m_seed.entries))
            ids.insert(*draft.id);
        for (const EntryDraft& draft : std::as_const(m_seed.entries)) {
            for (const QString& related : draft.relatedIDs) {
                QVERIFY2(ids.contains(related), qPrintable(related));
                // An entry may not list itself among its relations.
                QVERIFY2(related != *draft.id, qPrintable(related));
            }
        }
        const ReadingCollection& collection = m_seed.collection;
        QVERIFY(!collection.id.isEmpty());
        QVERIFY(!collection.title.isEmpty());
        QVERIFY(!collection.entryIDs.isEmpty());
        // The set drops repeats, so equal sizes mean no entry is listed twice in the collection.
        QCOMPARE(QSet<QString>(collection.entryIDs.begin(), collection.entryIDs.end()).size(), collection.entryIDs.size());
        for (const QString& id : collection.entryIDs)
            QVERIFY2(ids.contains(id), qPrintable(id));
    }

    void firstRunWritesTheSeed()
    {
        TestSupport::TemporaryLibrary library;
        DictionaryStore::Options options;
        const QString folder = m_folder.path();
        // The store calls this loader itself while opening; the folder path is captured by value,
        // not through the test object.
        options.loadSeed = [folder] { return SeedContent::load({folder}); };
        const auto store = library.open(true, std::move(options));
        // An equal count means the first run skipped no seed entry as a duplicate title.
        QCOMPARE(store->stats().entries, qint64(m_seed.entries.size()));
        const QList<ReadingCollection> collections = store->collections(false);
        QCOMPARE(collections.size(), 1);
        QCOMPARE(collections[0].id, m_seed.collection.id);
        QCOMPARE(collections[0].entryIDs, m_seed.collection.entryIDs);
        for (const EntryDraft& draft : std::as_const(m_seed.entries))
            QCOMPARE(store->entry(*draft.id).content.relatedIDs, draft.validated().relatedIDs);
    }

private:
    QTemporaryDir m_folder;
    SeedContent m_seed;
};

QTEST_GUILESS_MAIN(SeedContentTest)
#include "tst_seed_content.moc"
