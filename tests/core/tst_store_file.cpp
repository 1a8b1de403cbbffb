/*
 * Checks how DictionaryStore finds, opens and prepares its SQLite file. The cases cover resolving
 * the default path from the VARNOLY_DATABASE variable, creating the schema at user_version 1 in
 * WAL mode, refusing a newer version, completing a partial schema, skipping the seed, keeping a
 * library identifier in metadata, and opening in-memory, relative and symlinked paths. Each result
 * is read back through OtherConnection, a second connection to the same file, so the test sees
 * only what was committed. cleanup clears the variable after every test function, so a value set
 * by one test or data row cannot reach the next.
 */
#include "TestSupport.h"
#include "core/model/LibraryError.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace {

QString refusal(const std::function<void()>& call)
{
    try {
        call();
    } catch (const DescribedError& error) {
        return error.description();
    }
    return QString();
}

}

class StoreFileTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void cleanup() { qunsetenv("VARNOLY_DATABASE"); }

    void defaultPath_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("path");
        // Computed while the data rows are built, after isolate has run, so the expected "unset"
        // path matches what defaultPath sees.
        const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QTest::newRow("unset") << QString() << dataHome + QStringLiteral("/Varnoly/library.sqlite");
        // Only a leading "~/" is expanded. ":memory:", relative and absolute paths come back
        // exactly as given, with no conversion to absolute form.
        QTest::newRow("tilde") << QStringLiteral("~/notes/lib.sqlite") << QDir::homePath() + QStringLiteral("/notes/lib.sqlite");
        QTest::newRow("memory") << QStringLiteral(":memory:") << QStringLiteral(":memory:");
        QTest::newRow("relative") << QStringLiteral("lib.sqlite") << QStringLiteral("lib.sqlite");
        QTest::newRow("absolute") << QStringLiteral("/tmp/x/lib.sqlite") << QStringLiteral("/tmp/x/lib.sqlite");
    }

    void defaultPath()
    {
        QFETCH(QString, variable);
        QFETCH(QString, path);
        // The null QString marks the "unset" row. The variable is then set to empty rather than
        // removed, to show that empty is treated the same as unset.
        if (variable.isNull())
            qputenv("VARNOLY_DATABASE", QByteArray()); // empty counts as unset
        else
            qputenv("VARNOLY_DATABASE", variable.toUtf8());
        QCOMPARE(DictionaryStore::defaultPath(), path);
    }

    void newLibraryHasTheSchema()
    {
        TestSupport::TemporaryLibrary library;
        library.open();
        TestSupport::OtherConnection other(library.path());
        // Version 1 is what a new library gets, and the file is in WAL journal mode.
        QCOMPARE(other.scalar(QStringLiteral("PRAGMA user_version")), 1);
        QCOMPARE(other.text(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
        QCOMPARE(other.text(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE "
                                           "type='table' AND name IN ('metadata','entries','entries_fts','collections',"
                                           "'collection_entries','history') ORDER BY name)")),
                 QStringLiteral("collection_entries,collections,entries,entries_fts,history,metadata"));
        // "sql IS NOT NULL" leaves out the indexes SQLite creates on its own, such as the primary
        // key's, so only the explicitly created indexes are listed.
        QCOMPARE(other.text(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE "
                                           "type='index' AND sql IS NOT NULL ORDER BY name)")),
                 QStringLiteral("collection_order,entries_category,entries_due,entries_favorite,entries_mastery,"
                                "entries_recent,entries_title,history_entry"));
        // The stored CREATE text is compared exactly, newlines included, so any edit to that
        // statement in the store must be matched here.
        QCOMPARE(other.text(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='entries'")),
                 QStringLiteral("CREATE TABLE entries(\n  id TEXT PRIMARY KEY, title TEXT NOT NULL, title_key TEXT NOT "
                                "NULL, english TEXT NOT NULL,\n  summary TEXT NOT NULL, category TEXT NOT NULL, kind "
                                "TEXT NOT NULL, mastery TEXT NOT NULL,\n  favorite INTEGER NOT NULL, due_at REAL NOT "
                                "NULL, updated_at REAL NOT NULL, opened_at REAL,\n  deleted_at REAL, revision INTEGER "
                                "NOT NULL, payload TEXT NOT NULL)"));
        // A new library gets the initialized marker, and this opening adds no entries.
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM metadata WHERE key='initialized' AND value='1'")), 1);
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM entries")), 0);
    }

    void versionOneIsLeftAlone()
    {
        TestSupport::TemporaryLibrary library;
        library.open();
        TestSupport::OtherConnection other(library.path());
        // With one index dropped behind the store's back, reopening does not recreate it: a file
        // already at version 1 does not go through schema creation again.
        other.exec(QStringLiteral("DROP INDEX entries_due"));
        library.open();
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='entries_due'")), 0);
    }

    void newerVersionIsRefused()
    {
        TestSupport::TemporaryLibrary library;
        {
            TestSupport::OtherConnection other(library.path());
            other.exec(QStringLiteral("CREATE TABLE keep(x); INSERT INTO keep VALUES(42); PRAGMA user_version=2"));
        }
        QCOMPARE(refusal([&] { library.open(); }),
                 QStringLiteral("这个词库由更新版本的岚页创建，请升级应用后再打开。"));
        TestSupport::OtherConnection other(library.path());
        QCOMPARE(other.scalar(QStringLiteral("PRAGMA user_version")), 2);
        QCOMPARE(other.scalar(QStringLiteral("SELECT x FROM keep")), 42);
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='metadata'")), 0);
    }

    void partialSchemaIsCompleted()
    {
        TestSupport::TemporaryLibrary library;
        {
            TestSupport::OtherConnection other(library.path());
            // Only metadata exists, with a library-id row, and user_version is still SQLite's
            // default of 0. Opening creates the remaining schema, sets version 1 and keeps the
            // existing identifier.
            other.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS metadata(key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
            other.exec(QStringLiteral("INSERT INTO metadata VALUES('library-id','kept')"));
        }
        auto store = library.open();
        QCOMPARE(store->libraryIdentifier(), QStringLiteral("kept"));
        TestSupport::OtherConnection other(library.path());
        QCOMPARE(other.scalar(QStringLiteral("PRAGMA user_version")), 1);
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='history_entry'")), 1);
    }

    void missingSeedLeavesTheLibraryUnmarked()
    {
        TestSupport::TemporaryLibrary library;
        QTemporaryDir empty;
        DictionaryStore::Options options;
        // The seed loader looks in an empty temporary folder, so the seed resource is missing and
        // the seeded opening fails.
        options.loadSeed = [folder = empty.path()] { return SeedContent::load({folder}); };
        QCOMPARE(refusal([&] { library.open(true, options); }),
                 QStringLiteral("应用包内的初始学习资料缺失，请重新下载完整应用。"));
        TestSupport::OtherConnection other(library.path());
        // The schema is already created when the seed fails, but no metadata row is written, so
        // the initialized marker is absent.
        QCOMPARE(other.scalar(QStringLiteral("PRAGMA user_version")), 1);
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM metadata")), 0);

        // An unseeded opening marks it; a seeded opening later adds nothing and looks for no resource.
        library.open(false);
        // With the marker written by the unseeded opening, the same failing loader no longer
        // causes an error, and no entries appear.
        auto store = library.open(true, options);
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM metadata WHERE key='initialized'")), 1);
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM entries")), 0);
    }

    void unreadableSeedReportsItsOwnCause()
    {
        QTemporaryDir folder;
        // A directory is made where the seed file should be, so reading it fails with EISDIR, and
        // the error text must include the system's message for that errno.
        QVERIFY(QDir(folder.path()).mkpath(SeedContent::resourcePath())); // a folder where the file belongs
        const QString message = refusal([&] { SeedContent::load({folder.path()}); });
        QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(EISDIR))), qPrintable(message));
    }

    void libraryIdentifier()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        TestSupport::OtherConnection other(library.path());
        // Opening writes no library-id row; the first call to libraryIdentifier creates the UUID
        // and stores it.
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM metadata WHERE key='library-id'")), 0);
        const QString identifier = store->libraryIdentifier();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(identifier)
                    .hasMatch());
        QCOMPARE(store->libraryIdentifier(), identifier);
        // A second store on the same file returns the same value, so it was persisted rather than
        // held in memory.
        QCOMPARE(library.open()->libraryIdentifier(), identifier);

        // An identifier that exists is read without the write lock, which another process may hold
        // for longer than the busy time-out.
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        QString whileLocked;
        // An empty refusal means the call threw nothing, even though another connection holds the
        // write lock.
        QCOMPARE(refusal([&] { whileLocked = store->libraryIdentifier(); }), QString());
        QCOMPARE(whileLocked, identifier);
        other.exec(QStringLiteral("ROLLBACK"));
    }

    void memoryLibrariesAreFreshEachTime()
    {
        // Each ":memory:" store is a separate database, so each generates its own identifier.
        DictionaryStore first(QStringLiteral(":memory:"), false);
        DictionaryStore second(QStringLiteral(":memory:"), false);
        QVERIFY(first.libraryIdentifier() != second.libraryIdentifier());
        QCOMPARE(first.path(), QStringLiteral(":memory:"));
    }

    void relativePathOpensBesideTheWorkingFolder()
    {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        // The working folder is switched so that "lib.sqlite" resolves inside the temporary
        // folder, and it is restored once the store is destroyed. The file must then exist there,
        // while path() still reports the unchanged relative text.
        QVERIFY(QDir::setCurrent(dir.path()));
        {
            DictionaryStore store(QStringLiteral("lib.sqlite"), false);
            QCOMPARE(store.path(), QStringLiteral("lib.sqlite"));
        }
        QVERIFY(QDir::setCurrent(previous));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("lib.sqlite"))));
    }

    // ".." after a symbolic link leads where the system (and SQLite, and the agent server) goes: to the
    // parent of the folder the link points at. The path is never cleaned as text first.
    void dotDotAfterALinkIsTheSystemsPath_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::newRow("absolute") << false;
        QTest::newRow("relative") << true;
    }

    void dotDotAfterALinkIsTheSystemsPath()
    {
        QFETCH(bool, relative);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("real/sub")));
        // "link" points at real/sub, so the system resolves "link/.." to "real", whereas cleaning
        // the path as text would give the root folder instead.
        QVERIFY(QFile::link(root.filePath(QStringLiteral("real/sub")), root.filePath(QStringLiteral("link"))));
        const QString previous = QDir::currentPath();
        if (relative)
            QVERIFY(QDir::setCurrent(root.path()));
        const QString given = relative ? QStringLiteral("link/../lib.sqlite") : root.filePath(QStringLiteral("link/../lib.sqlite"));
        qputenv("VARNOLY_DATABASE", given.toUtf8());
        QString refused;
        {
            // defaultPath reads the variable set just above; path() must return the given text
            // without resolving the link.
            DictionaryStore store(DictionaryStore::defaultPath(), false);
            QCOMPARE(store.path(), given);
            store.create(TestSupport::draft(QStringLiteral("熵")), QStringLiteral("desktop"));
            // The backup guard knows the open file under its real name.
            refused = refusal([&] { store.exportArchive(root.filePath(QStringLiteral("real/lib.sqlite"))); });
        }
        QVERIFY(QDir::setCurrent(previous));
        // The export target names the open file by its real path, and it is refused even though
        // the store was opened through the link.
        QCOMPARE(refused, QStringLiteral("备份文件不能覆盖正在使用的词库。"));
        QVERIFY(QFile::exists(root.filePath(QStringLiteral("real/lib.sqlite"))));
        // No file in the root folder shows that the path was not cleaned as text before opening.
        QVERIFY(!QFile::exists(root.filePath(QStringLiteral("lib.sqlite"))));
        // The agent server, opening the same text, sees the same library.
        TestSupport::OtherConnection agent(root.filePath(QStringLiteral("link/../lib.sqlite")));
        QCOMPARE(agent.scalar(QStringLiteral("SELECT COUNT(*) FROM entries")), 1);
    }

    void dataVersionFollowsOtherConnectionsOnly()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        const qint64 start = store->dataVersion();
        // The first call writes the identifier, which is a commit on the store's own connection,
        // yet dataVersion stays the same.
        store->libraryIdentifier(); // our own commit
        QCOMPARE(store->dataVersion(), start);
        TestSupport::OtherConnection other(library.path());
        other.exec(QStringLiteral("INSERT INTO metadata VALUES('other','1')"));
        const qint64 after = store->dataVersion();
        // A commit by another connection changes the value, and it then stays stable while nothing
        // else commits.
        QVERIFY(after != start);
        QCOMPARE(store->dataVersion(), after);
    }

    void uniqueTitleIndexIsInTheDatabase()
    {
        TestSupport::TemporaryLibrary library;
        library.open();
        TestSupport::OtherConnection other(library.path());
        // A raw insert template, with the row id and deleted_at filled in. Row b shares title_key
        // 'key' with live row a and is rejected, while row c with deleted_at 5 is accepted.
        // Uniqueness of title_key therefore applies only among rows whose deleted_at is NULL.
        const QString insert = QStringLiteral(
            "INSERT INTO entries(id,title,title_key,english,summary,category,kind,mastery,favorite,due_at,updated_at,"
            "revision,payload,deleted_at) VALUES('%1','t','key','','s','c','concept','new',0,0,0,1,'{}',%2)");
        other.exec(insert.arg(QStringLiteral("a"), QStringLiteral("NULL")));
        QVERIFY(!other.tryExec(insert.arg(QStringLiteral("b"), QStringLiteral("NULL"))));
        QVERIFY(other.tryExec(insert.arg(QStringLiteral("c"), QStringLiteral("5"))));
    }
};

// Supplies main() without a GUI application object. The moc include is required because a Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(StoreFileTest)
#include "tst_store_file.moc"
