// The first run: a new library is filled once from the seed resource.
#include "StoreTestTools.h"
#include "TestSupport.h"
#include "core/support/TextRules.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using StoreTest::failure;

namespace {

// A folder laid out like the installed resources, holding `bytes` as the seed.
class SeedFolder {
public:
    // Makes the bundle folder, then writes the bytes at SeedContent::resourcePath() under the
    // temporary folder. A failed open or a short write stops the whole run through qFatal.
    explicit SeedFolder(const QByteArray& bytes)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("Varnoly_DictionaryCore.bundle"));
        QFile file(QDir(m_dir.path()).filePath(SeedContent::resourcePath()));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the seed");
    }
    QString path() const { return m_dir.path(); }

private:
    // The temporary folder, and the seed in it, is removed when the SeedFolder is destroyed.
    QTemporaryDir m_dir;
};

// Reads the real seed from the file named by VARNOLY_SEED_FILE. A missing file is fatal.
QByteArray realSeed()
{
    QFile file(QStringLiteral(VARNOLY_SEED_FILE));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing seed resource");
    return file.readAll();
}

DictionaryStore::Options seedFrom(const QStringList& folders)
{
    DictionaryStore::Options options;
    // The folders are captured by value, so the loader stays valid after the argument list is
    // gone.
    options.loadSeed = [folders] { return SeedContent::load(folders); };
    return options;
}

// A seed of entries given as (id, title) and one collection over `members`.
QByteArray seedText(const QList<std::pair<QString, QString>>& entries, const QStringList& members)
{
    QJsonArray drafts;
    for (const auto& [id, title] : entries) {
        EntryDraft draft = TestSupport::draft(title);
        draft.id = id;
        drafts.append(draft.toJson());
    }
    ReadingCollection collection;
    collection.id = QStringLiteral("seed-collection");
    collection.title = QStringLiteral("入门");
    collection.subtitle = QStringLiteral("从这里开始");
    collection.entryIDs = members;
    // A fixed creation time, so the stored collection can be compared with the seed's.
    collection.createdAt = 1'700'000'000;
    QJsonObject object;
    object.insert(QStringLiteral("entries"), drafts);
    object.insert(QStringLiteral("collection"), collection.toJson());
    return LibraryJSON::bytes(object);
}

}

class StoreSeedTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void newLibraryHoldsTheSeed()
    {
        SeedFolder folder(realSeed());
        const SeedContent seed = SeedContent::load({folder.path()});
        // Distinct title keys, not drafts, give the expected count, because drafts whose titles
        // share a key leave a single entry.
        QSet<QString> titleKeys;
        for (const EntryDraft& draft : seed.entries)
            titleKeys.insert(TextRules::titleKey(draft.title));
        QVERIFY(!titleKeys.isEmpty());

        TestSupport::TemporaryLibrary library;
        // Passing true asks for seeding, as the false case in unseededLibraryIsNeverSeeded shows
        // by contrast.
        auto store = library.open(true, seedFrom({folder.path()}));
        TestSupport::OtherConnection other(library.path());
        const qint64 entries = other.scalar(QStringLiteral("SELECT COUNT(*) FROM entries"));
        QCOMPARE(entries, qint64(titleKeys.size()));
        // Every seeded entry is live and at its first revision.
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM entries WHERE revision=1 AND deleted_at IS NULL")),
                 entries);
        // One history row per entry: the import's "create" by the first run.
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(DISTINCT entry_id) FROM history")), entries);
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM history WHERE action='create' AND actor='initial-notes'")),
                 entries);
        // The total count of history rows equals the entry count, so no entry has a second row.
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM history")), entries);
        for (const EntryDraft& draft : seed.entries) {
            // Drafts without an id are skipped, since there is no id to look them up by. Titles
            // are compared after trimming.
            if (draft.id)
                QCOMPARE(store->entry(*draft.id).title(), TextRules::trimmed(draft.title));
        }

        // The seed's collection as it stands, and no collection of the import's own.
        QCOMPARE(store->collections(true), QList<ReadingCollection>({seed.collection}));
        // Members are deduplicated keeping their first occurrence. Their positions in
        // collection_entries must run 0, 1, … in that order.
        QStringList members;
        for (const QString& id : seed.collection.entryIDs) {
            if (!members.contains(id))
                members.append(id);
        }
        for (qsizetype i = 0; i < members.size(); ++i) {
            QCOMPARE(other.text(QStringLiteral("SELECT entry_id FROM collection_entries WHERE collection_id='%1' AND "
                                               "position=%2")
                                    .arg(seed.collection.id)
                                    .arg(i)),
                     members.at(i));
        }
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM collection_entries")), qint64(members.size()));
        // The initialized marker is what keeps later openings from seeding again.
        QCOMPARE(other.text(QStringLiteral("SELECT value FROM metadata WHERE key='initialized'")), QStringLiteral("1"));
    }

    void secondOpeningAddsNothing()
    {
        SeedFolder folder(realSeed());
        TestSupport::TemporaryLibrary library;
        library.open(true, seedFrom({folder.path()}));
        TestSupport::OtherConnection other(library.path());
        // The whole file is dumped as text. A second seeded opening must leave that text
        // unchanged.
        const QString before = StoreTest::dump(other.handle());
        library.open(true, seedFrom({folder.path()}));
        QCOMPARE(StoreTest::dump(other.handle()), before);
    }

    void unseededLibraryIsNeverSeeded()
    {
        SeedFolder folder(realSeed());
        TestSupport::TemporaryLibrary library;
        library.open(false, seedFrom({folder.path()}));
        TestSupport::OtherConnection other(library.path());
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM entries")), 0);
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM collections")), 0);
        // An opening without seeding still writes the initialized marker. A later seeded opening
        // therefore adds nothing, as the dump comparison below checks.
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM metadata WHERE key='initialized'")), 1);
        const QString before = StoreTest::dump(other.handle());
        library.open(true, seedFrom({folder.path()}));
        QCOMPARE(StoreTest::dump(other.handle()), before);
    }

    void firstFolderHoldingTheResourceDecides_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QString>("message");
        // A valid resource in the earlier folder wins over the real seed in the later one, leaving
        // only entry "a". The expected message is what failure returns when nothing throws.
        QTest::newRow("valid") << seedText({{u"a"_qs, u"最早的"_qs}}, {u"a"_qs}) << QStringLiteral("<no error>");
        // An empty message means the test expects the decoding error of this broken resource.
        QTest::newRow("not JSON") << QByteArray("{\"entries\":[") << QString();
        QTest::newRow("no collection") << QByteArray("{\"entries\":[]}") << QString();
    }

    void firstFolderHoldingTheResourceDecides()
    {
        QFETCH(QByteArray, first);
        QFETCH(QString, message);
        QTemporaryDir empty;
        SeedFolder earlier(first);
        SeedFolder later(realSeed());
        TestSupport::TemporaryLibrary library;
        const QString actual = failure([&] { library.open(true, seedFrom({empty.path(), earlier.path(), later.path()})); });
        TestSupport::OtherConnection other(library.path());
        if (message.isEmpty()) {
            // The decoding error of the broken resource, not the later resource.
            QVERIFY2(actual.startsWith(QStringLiteral("数据无法读取：")), qPrintable(actual));
            // The schema is at version 1, yet no metadata and no entries were written, so the
            // failed seed left no initialized marker behind.
            QCOMPARE(other.scalar(QStringLiteral("PRAGMA user_version")), 1);
            QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM metadata")), 0);
            QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM entries")), 0);
        } else {
            QCOMPARE(actual, message);
            QCOMPARE(other.text(QStringLiteral("SELECT group_concat(id) FROM entries")), QStringLiteral("a"));
        }
    }

    void repeatedTitleKeysLeaveOne()
    {
        // " 熵\n" trims to the same title key as "熵", so the later draft c is dropped. Only a and b
        // remain, each with one history row.
        SeedFolder folder(seedText({{u"a"_qs, u"熵"_qs}, {u"b"_qs, u"梯度"_qs}, {u"c"_qs, u" 熵\n"_qs}}, {u"a"_qs, u"b"_qs}));
        TestSupport::TemporaryLibrary library;
        auto store = library.open(true, seedFrom({folder.path()}));
        TestSupport::OtherConnection other(library.path());
        QCOMPARE(other.text(QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM entries ORDER BY rowid)")),
                 QStringLiteral("a,b"));
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM history")), 2);
    }

    void repeatedCollectionMemberHasOneRow()
    {
        // b is listed twice. collection_entries keeps one row per member at its first position
        // (b:0, a:1), while the collection's own list keeps the repeat.
        SeedFolder folder(seedText({{u"a"_qs, u"熵"_qs}, {u"b"_qs, u"梯度"_qs}}, {u"b"_qs, u"a"_qs, u"b"_qs}));
        TestSupport::TemporaryLibrary library;
        auto store = library.open(true, seedFrom({folder.path()}));
        TestSupport::OtherConnection other(library.path());
        QCOMPARE(other.text(QStringLiteral("SELECT group_concat(entry_id || ':' || position) FROM (SELECT * FROM "
                                           "collection_entries ORDER BY position)")),
                 QStringLiteral("b:0,a:1"));
        QCOMPARE(store->collections(true).first().entryIDs, QStringList({u"b"_qs, u"a"_qs, u"b"_qs}));
    }
};

QTEST_GUILESS_MAIN(StoreSeedTest)
#include "tst_store_seed.moc"
