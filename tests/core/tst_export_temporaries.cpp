// A backup is written through a hidden temporary file beside its destination. An export that is killed
// leaves that file behind; the next export in the folder removes it, and nothing else: not the file of
// an export still running (it holds a lock on it), not any other name.
#include "core/io/ArchiveWriter.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char* const probeVariable = "VARNOLY_EXPORT_PROBE";

QString temporaryName(bool upperCase = true)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return u".varnoly-"_qs + (upperCase ? uuid.toUpper() : uuid.toLower()) + u".tmp"_qs;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QStringList temporaries(const QString& folder)
{
    return QDir(folder).entryList({u".varnoly-*"_qs}, QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
}

// The test's own export: a small library backed up into `folder`.
void exportInto(const QString& folder)
{
    TestSupport::TemporaryLibrary library;
    auto store = library.open();
    store->create(TestSupport::draft(u"熵"_qs), u"desktop"_qs);
    store->exportArchive(folder + u"/backup.json"_qs);
}

// This binary again, running `probe` with the request in its environment.
void startProbe(QProcess& process, const QString& request)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(probeVariable), request);
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), {u"probe"_qs});
}

}

class ExportTemporariesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void onlyStaleTemporariesAreRemoved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::newRow("left by a killed export") << temporaryName() << u"file"_qs << true;
        QTest::newRow("empty, left by a killed export") << temporaryName() << u"empty"_qs << true;
        QTest::newRow("locked by a running export") << temporaryName() << u"locked"_qs << false;
        QTest::newRow("lower-case UUID") << temporaryName(false) << u"file"_qs << false;
        QTest::newRow("longer name") << temporaryName() + u".json"_qs << u"file"_qs << false;
        QTest::newRow("without the dot") << temporaryName().mid(1) << u"file"_qs << false;
        QTest::newRow("no UUID") << u".varnoly-1234.tmp"_qs << u"file"_qs << false;
        QTest::newRow("folder of that name") << temporaryName() << u"folder"_qs << false;
        QTest::newRow("link of that name") << temporaryName() << u"link"_qs << false;
    }

    void onlyStaleTemporariesAreRemoved()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        const QString linkTarget = folder.filePath(u"target.txt"_qs);
        int lockFD = -1;
        if (kind == u"folder") {
            QVERIFY(QDir(folder.path()).mkdir(name));
        } else if (kind == u"link") {
            writeFile(linkTarget, "not a backup");
            QVERIFY(QFile::link(linkTarget, path));
        } else {
            writeFile(path, kind == u"empty" ? QByteArray() : QByteArray("{\"schemaVersion\":1,\"exportedAt\":"));
        }
        if (kind == u"locked") {
            // A second open file description of the file, as a running export in any process holds.
            lockFD = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(lockFD >= 0);
            QCOMPARE(::flock(lockFD, LOCK_EX | LOCK_NB), 0);
        }
        // The same name one folder down is outside the export's folder.
        QVERIFY(QDir(folder.path()).mkdir(u"below"_qs));
        const QString below = folder.filePath(u"below/"_qs + temporaryName());
        writeFile(below, "{");

        exportInto(folder.path());
        if (lockFD >= 0)
            ::close(lockFD);

        QCOMPARE(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), !removed);
        QVERIFY(QFile::exists(below));
        if (kind == u"link")
            QVERIFY(QFile::exists(linkTarget));
        QVERIFY(QFile::exists(folder.filePath(u"backup.json"_qs)));
        QVERIFY(!temporaries(folder.path()).contains(u"backup.json"_qs));
        QCOMPARE(temporaries(folder.path()).size(), removed ? 0 : (name.startsWith(u".varnoly-") ? 1 : 0));
    }

    // An export killed halfway leaves its temporary file; the next export removes it.
    void killedExportIsCleanedUp()
    {
        QTemporaryDir folder;
        QProcess killed;
        startProbe(killed, u"kill\n"_qs + folder.path());
        QVERIFY(killed.waitForFinished(60000));
        QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
        const QStringList left = temporaries(folder.path());
        QCOMPARE(left.size(), 1);

        exportInto(folder.path());
        QCOMPARE(temporaries(folder.path()), QStringList());
        QVERIFY(QFile::exists(folder.filePath(u"backup.json"_qs)));
    }

    // An export running in another process keeps its temporary file and finishes its backup.
    void runningExportInAnotherProcessIsLeftAlone()
    {
        QTemporaryDir folder;
        QProcess running;
        startProbe(running, u"hold\n"_qs + folder.path());
        QByteArray output;
        while (!output.contains("writing\n") && running.waitForReadyRead(60000))
            output += running.readAllStandardOutput();
        QVERIFY2(output.contains("writing\n"), output.constData());
        const QStringList held = temporaries(folder.path());
        QCOMPARE(held.size(), 1);

        exportInto(folder.path());
        QCOMPARE(temporaries(folder.path()), held);

        running.write("finish\n");
        running.closeWriteChannel();
        QVERIFY(running.waitForFinished(60000));
        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.exitCode(), 0);
        QCOMPARE(temporaries(folder.path()), QStringList());
        QFile other(folder.filePath(u"other.json"_qs));
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("{\"written\":\"by the other process\"}\n"));
    }

    // Runs one export in a process of its own when asked to by the tests above: "kill" dies halfway
    // through writing; "hold" writes, reports, waits for a line on its input and then finishes.
    void probe()
    {
        const QStringList request = qEnvironmentVariable(probeVariable).split(u'\n');
        if (request.size() != 2)
            QSKIP("runs only as a probe of the tests above");
        ArchiveWriter writer(request.at(1) + u"/other.json"_qs);
        writer.write("{\"written\":");
        if (request.at(0) == u"kill")
            ::raise(SIGKILL);
        std::cout << "writing" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        writer.write("\"by the other process\"}\n");
        writer.finish();
    }
};

QTEST_GUILESS_MAIN(ExportTemporariesTest)
#include "tst_export_temporaries.moc"
