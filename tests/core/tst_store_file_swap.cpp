// The library file replaced, moved or deleted under an open store, as sync tools and users do: no
// change reaches any file, the refusal says why, and what the store leaves behind, whether it closes
// or is killed, never damages the file now at the path (nor the one that was moved away).
#include "StatementHook.h"
#include "TestSupport.h"

#include "core/model/LibraryError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <thread>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Swap { Replaced, ReplacedAgentWrites, Moved, Deleted };
enum class End { Closed, Killed };

constexpr int ownEntries = 5;
constexpr int otherEntries = 60;

QString oldTitle(int i)
{
    return QStringLiteral("旧词库词条 %1").arg(i);
}

// A library of `count` entries at `path`, closed again, as a copy that is about to be put in place.
void makeLibrary(const QString& path, int count)
{
    DictionaryStore store(path, false);
    for (int i = 0; i < count; ++i)
        store.create(TestSupport::draft(QStringLiteral("新词库词条 %1").arg(i)), QStringLiteral("desktop"));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

QByteArray readLine(int fd)
{
    QByteArray line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line.append(c);
    return line;
}

// A store in a child process: it creates its entries, waits, tries one more change when told to and
// reports how that went ("stored" or the error's text), then closes the store on "q". The child can be
// killed instead, as a user's SIGKILL would end the application.
class StoreProcess {
public:
    explicit StoreProcess(const QString& path)
    {
        int up[2];
        int down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            qFatal("pipe");
        std::fflush(nullptr);
        m_pid = ::fork();
        if (m_pid < 0)
            qFatal("fork");
        if (m_pid == 0) {
            ::close(up[0]);
            ::close(down[1]);
            run(path, up[1], down[0]);
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        m_read = up[0];
        m_write = down[1];
    }

    ~StoreProcess()
    {
        if (m_pid > 0)
            kill();
        ::close(m_read);
        ::close(m_write);
    }

    QByteArray ready() { return readLine(m_read); }

    QString tryChange()
    {
        writeAll(m_write, "c");
        return QString::fromUtf8(readLine(m_read));
    }

    // Closes the store and waits for the child to end; true when it ended normally.
    bool close()
    {
        writeAll(m_write, "q");
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    void kill()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    static void run(const QString& path, int up, int down)
    {
        char command = 0;
        {
            DictionaryStore store(path, false);
            for (int i = 0; i < ownEntries; ++i)
                store.create(TestSupport::draft(oldTitle(i)), QStringLiteral("desktop"));
            writeAll(up, "ready\n");
            if (::read(down, &command, 1) != 1)
                ::_exit(1);
            QByteArray result = "stored";
            try {
                store.create(TestSupport::draft(QStringLiteral("换掉之后写的词条")), QStringLiteral("desktop"));
            } catch (const LibraryError& error) {
                result = error.description().toUtf8();
            }
            writeAll(up, result + '\n');
            if (::read(down, &command, 1) != 1)
                ::_exit(1);
        }
        std::fflush(nullptr);
        ::_exit(0);
    }

    pid_t m_pid = -1;
    int m_read = -1;
    int m_write = -1;
};

qint64 fileSize(const QString& path)
{
    return QFileInfo::exists(path) ? QFileInfo(path).size() : 0;
}

}

class StoreFileSwapTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::isolate(); }

    void changesStopAndNothingElseIsDamaged_data()
    {
        QTest::addColumn<Swap>("swap");
        QTest::addColumn<End>("end");
        QTest::newRow("replaced, closed") << Swap::Replaced << End::Closed;
        QTest::newRow("replaced, killed") << Swap::Replaced << End::Killed;
        QTest::newRow("replaced, agent writes, closed") << Swap::ReplacedAgentWrites << End::Closed;
        QTest::newRow("replaced, agent writes, killed") << Swap::ReplacedAgentWrites << End::Killed;
        QTest::newRow("moved, closed") << Swap::Moved << End::Closed;
        QTest::newRow("moved, killed") << Swap::Moved << End::Killed;
        QTest::newRow("deleted, closed") << Swap::Deleted << End::Closed;
        QTest::newRow("deleted, killed") << Swap::Deleted << End::Killed;
    }

    void changesStopAndNothingElseIsDamaged()
    {
        QFETCH(Swap, swap);
        QFETCH(End, end);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("library.sqlite"));
        const QString copy = folder.filePath(QStringLiteral("copy.sqlite"));
        const QString movedTo = folder.filePath(QStringLiteral("moved.sqlite"));
        makeLibrary(copy, otherEntries);

        StoreProcess process(path);
        QCOMPARE(process.ready(), QByteArray("ready"));

        switch (swap) {
        case Swap::Replaced:
        case Swap::ReplacedAgentWrites:
            QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0);
            break;
        case Swap::Moved:
            QVERIFY(::rename(QFile::encodeName(path).constData(), QFile::encodeName(movedTo).constData()) == 0);
            break;
        case Swap::Deleted:
            QVERIFY(QFile::remove(path));
            break;
        }

        QCOMPARE(process.tryChange(), DictionaryStore::fileGone().description());

        // Once the store has seen the swap, the agent server opens the file now at the path and
        // commits, leaving its pages in the log, while this process still runs.
        std::unique_ptr<TestSupport::OtherConnection> agent;
        if (swap == Swap::ReplacedAgentWrites) {
            agent = std::make_unique<TestSupport::OtherConnection>(path);
            agent->exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
            agent->exec(QStringLiteral("INSERT INTO metadata(key,value) VALUES('agent-note','写于换掉之后')"));
        }
        if (end == End::Closed)
            QVERIFY(process.close());
        else
            process.kill();
        agent.reset();

        switch (swap) {
        case Swap::Replaced:
        case Swap::ReplacedAgentWrites: {
            TestSupport::OtherConnection file(path);
            QCOMPARE(file.text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM entries")), qint64(otherEntries));
            QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM entries WHERE title LIKE '旧词库%'")), qint64(0));
            if (swap == Swap::ReplacedAgentWrites)
                QCOMPARE(file.text(QStringLiteral("SELECT value FROM metadata WHERE key='agent-note'")),
                         QStringLiteral("写于换掉之后"));
            break;
        }
        case Swap::Moved: {
            // Every change committed before the move is in the moved file itself, not in a log left
            // behind at the old path.
            TestSupport::OtherConnection file(movedTo);
            QCOMPARE(file.text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM entries")), qint64(ownEntries));
            QVERIFY(!QFileInfo::exists(path));
            break;
        }
        case Swap::Deleted:
            QVERIFY(!QFileInfo::exists(path));
            break;
        }
        // Nothing of the old file waits in a log at the path for whatever file comes there next.
        if (swap != Swap::ReplacedAgentWrites)
            QCOMPARE(fileSize(path + QStringLiteral("-wal")), qint64(0));
    }

    void everyChangeLeavesTheLogEmpty()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        const Entry created = store->create(TestSupport::draft(QStringLiteral("熵")), QStringLiteral("desktop"));
        QCOMPARE(fileSize(library.path() + QStringLiteral("-wal")), qint64(0));
        EntryPatch patch;
        patch.personalNote = QStringLiteral("一条理解");
        store->update(created.id, patch, created.revision, QStringLiteral("desktop"));
        QCOMPARE(fileSize(library.path() + QStringLiteral("-wal")), qint64(0));
        store->markOpened(created.id);
        QCOMPARE(fileSize(library.path() + QStringLiteral("-wal")), qint64(0));
    }

    // The first operation that finds the file gone refuses and closes the store: while it held the
    // journal files beside the path, a program opening the file now there would share them.
    void refusalClosesTheStore()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        const Entry created = store->create(TestSupport::draft(QStringLiteral("熵")), QStringLiteral("desktop"));
        QVERIFY(store->pathNamesOpenedFile());
        const QString moved = library.folder() + QStringLiteral("/moved.sqlite");
        QVERIFY(QFile::rename(library.path(), moved));
        QVERIFY(!store->pathNamesOpenedFile());

        const auto outcome = [](const std::function<void()>& operation) {
            try {
                operation();
            } catch (const LibraryError& error) {
                return error.description();
            }
            return QStringLiteral("done");
        };
        const QString gone = DictionaryStore::fileGone().description();
        EntryPatch patch;
        patch.personalNote = QStringLiteral("移走之后的理解");
        QCOMPARE(outcome([&] { store->update(created.id, patch, created.revision, QStringLiteral("desktop")); }), gone);
        QCOMPARE(outcome([&] { store->markOpened(created.id); }), gone);
        QCOMPARE(outcome([&] { store->dataVersion(); }), gone);
        QCOMPARE(outcome([&] { store->entry(created.id); }), gone);

        // Moved back, it stays closed: only a new store opens the file at the path.
        QVERIFY(QFile::rename(moved, library.path()));
        QCOMPARE(outcome([&] { store->entry(created.id); }), gone);
        store.reset();
        QCOMPARE(library.open()->entry(created.id).revision, created.revision);
    }

    // The agent server was reading when a change committed, so the checkpoint after it could not take
    // the change out of the log. Then the file is replaced or moved, and the store finds it so: when it
    // is closed (as the poll does), at its next change or at its next read. What it committed goes into
    // its own file, and nothing of it into the file now at the path.
    void aChangeAReaderHeldBackGoesToItsOwnFile_data()
    {
        QTest::addColumn<Swap>("swap");
        QTest::addColumn<QString>("noticedBy");
        // Whether the reader is done before the swap, or reads on for a moment after it, while the store
        // finds the swap.
        QTest::addColumn<bool>("readingOn");
        for (const bool readingOn : {false, true}) {
            for (const QString& noticedBy : {QStringLiteral("close"), QStringLiteral("change"), QStringLiteral("read")}) {
                const char* reader = readingOn ? ", still reading" : "";
                QTest::addRow("replaced, %s%s", qPrintable(noticedBy), reader) << Swap::Replaced << noticedBy << readingOn;
                QTest::addRow("moved, %s%s", qPrintable(noticedBy), reader) << Swap::Moved << noticedBy << readingOn;
            }
        }
    }

    void aChangeAReaderHeldBackGoesToItsOwnFile()
    {
        QFETCH(Swap, swap);
        QFETCH(QString, noticedBy);
        QFETCH(bool, readingOn);
        TestSupport::TemporaryLibrary library;
        const QString copy = library.folder() + QStringLiteral("/copy.sqlite");
        const QString movedTo = library.folder() + QStringLiteral("/moved.sqlite");
        makeLibrary(copy, otherEntries);
        auto store = library.open();
        const Entry created = store->create(TestSupport::draft(QStringLiteral("熵")), QStringLiteral("desktop"));
        const QString note = QStringLiteral("读者还在时存下的理解");
        const QString target = swap == Swap::Replaced ? library.path() : movedTo;
        const QString source = swap == Swap::Replaced ? copy : library.path();
        const auto swapFile = [&] {
            return ::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
        };
        // The agent server's read, on a thread of its own when it goes on after the swap: it ends a
        // moment later, while the store is finding the swap.
        std::promise<void> swapped;
        std::thread lateReader;
        {
            auto reader = std::make_shared<TestSupport::OtherConnection>(library.path());
            reader->exec(QStringLiteral("BEGIN; SELECT COUNT(*) FROM entries"));
            EntryPatch patch;
            patch.personalNote = note;
            store->update(created.id, patch, created.revision, QStringLiteral("desktop"));
            QVERIFY(fileSize(library.path() + QStringLiteral("-wal")) > 0);
            QVERIFY(!store->logIsEmpty());
            if (readingOn) {
                lateReader = std::thread([reader, done = swapped.get_future()]() mutable {
                    done.wait();
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    reader->exec(QStringLiteral("COMMIT"));
                });
            } else {
                reader->exec(QStringLiteral("COMMIT"));
            }
        }

        QVERIFY(swapFile());
        swapped.set_value();
        try {
            if (noticedBy == QStringLiteral("close"))
                store->close();
            else if (noticedBy == QStringLiteral("change"))
                store->markOpened(created.id);
            else
                store->dataVersion();
        } catch (const LibraryError& error) {
            QCOMPARE(error.description(), DictionaryStore::fileGone().description());
        }
        QVERIFY(!store->isOpen());
        store.reset();
        if (lateReader.joinable())
            lateReader.join();

        if (swap == Swap::Replaced) {
            TestSupport::OtherConnection file(library.path());
            QCOMPARE(file.text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM entries")), qint64(otherEntries));
            QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM entries WHERE title='熵'")), qint64(0));
        } else {
            TestSupport::OtherConnection file(movedTo);
            QCOMPARE(file.text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM entries WHERE instr(payload,'") + note
                                 + QStringLiteral("')>0")),
                     qint64(1));
        }
    }

    // The log started again from its first frame at the change the reader held back, so frames of an
    // earlier, longer run of it lie after the change's own: they are not another program's writes, and
    // the change still goes to the moved file.
    void aChangeAfterTheLogStartedAgainGoesToItsOwnFile()
    {
        TestSupport::TemporaryLibrary library;
        const QString movedTo = library.folder() + QStringLiteral("/moved.sqlite");
        auto store = library.open();
        const Entry created = store->create(TestSupport::draft(QStringLiteral("熵")), QStringLiteral("desktop"));
        const QString note = QStringLiteral("日志重新开始后存下的理解");
        {
            // The agent server writes many pages and checkpoints them without truncating the log.
            TestSupport::OtherConnection agent(library.path());
            agent.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
            agent.exec(QStringLiteral("INSERT INTO metadata(key,value) VALUES('agent-bulk',hex(randomblob(600000)))"));
            agent.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
            const qint64 agentLog = fileSize(library.path() + QStringLiteral("-wal"));
            TestSupport::OtherConnection reader(library.path());
            reader.exec(QStringLiteral("BEGIN; SELECT COUNT(*) FROM entries"));
            EntryPatch patch;
            patch.personalNote = note;
            store->update(created.id, patch, created.revision, QStringLiteral("desktop"));
            // The change started the log again and is shorter than what the log held before.
            QCOMPARE(fileSize(library.path() + QStringLiteral("-wal")), agentLog);
            reader.exec(QStringLiteral("COMMIT"));
        }
        QVERIFY(::rename(QFile::encodeName(library.path()).constData(), QFile::encodeName(movedTo).constData()) == 0);
        store->close();
        store.reset();

        TestSupport::OtherConnection file(movedTo);
        QCOMPARE(file.text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM entries WHERE instr(payload,'") + note + QStringLiteral("')>0")),
                 qint64(1));
    }

    // Closing while the agent server stays connected (it only reads, so it never checkpoints): what
    // its read held back leaves the log too, so no later swap meets it.
    void closingEmptiesTheLogWhileTheAgentStaysConnected()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        TestSupport::OtherConnection agent(library.path());
        agent.exec(QStringLiteral("BEGIN; SELECT COUNT(*) FROM metadata"));
        store->create(TestSupport::draft(QStringLiteral("熵")), QStringLiteral("desktop"));
        QVERIFY(!store->logIsEmpty());
        agent.exec(QStringLiteral("COMMIT"));
        store.reset();
        QCOMPARE(fileSize(library.path() + QStringLiteral("-wal")), qint64(0));
        QCOMPARE(agent.scalar(QStringLiteral("SELECT COUNT(*) FROM entries")), qint64(1));
    }

    // While the path still names the file, emptyLog() finishes what a reader held back, once the
    // reader lets it; a log that is empty already costs it nothing but a look.
    void emptyLogFinishesOnceTheReaderIsDone()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        const QString log = library.path() + QStringLiteral("-wal");
        TestSupport::OtherConnection reader(library.path());
        reader.exec(QStringLiteral("BEGIN; SELECT COUNT(*) FROM metadata"));
        store->create(TestSupport::draft(QStringLiteral("熵")), QStringLiteral("desktop"));
        QVERIFY(!store->logIsEmpty());
        store->emptyLog();
        QVERIFY(fileSize(log) > 0);
        reader.exec(QStringLiteral("COMMIT"));
        store->emptyLog();
        QCOMPARE(fileSize(log), qint64(0));
        QVERIFY(store->logIsEmpty());
        QVERIFY(store->isOpen());
        QCOMPARE(store->stats().entries, 1);
    }

    // A swap that lands between the store's last look at the path and its commit: the committed page
    // goes to the log beside the path, and must not stay there for the file now at the path.
    void swapDuringACommitLeavesTheNewFileWhole()
    {
        TestSupport::TemporaryLibrary library;
        const QString copy = library.folder() + QStringLiteral("/copy.sqlite");
        makeLibrary(copy, otherEntries);
        TestSupport::StatementHook::install();
        auto store = library.open();
        const Entry created = store->create(TestSupport::draft(QStringLiteral("熵")), QStringLiteral("desktop"));
        {
            TestSupport::StatementHook hook("UPDATE entries SET opened_at", [&] {
                QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(library.path()).constData()) == 0);
            });
            try {
                store->markOpened(created.id);
            } catch (const LibraryError&) {
            }
            QVERIFY(hook.fired());
        }
        store.reset();

        TestSupport::OtherConnection file(library.path());
        QCOMPARE(file.text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM entries")), qint64(otherEntries));
    }
};

QTEST_GUILESS_MAIN(StoreFileSwapTest)
#include "tst_store_file_swap.moc"
