/*
 * Tests ArchiveWriter, which writes an export into a temporary file beside the destination and
 * replaces the destination only when finish() succeeds. init() gives each test a fresh folder
 * holding backup.json with old content, and cleanup() restores owner permissions so the folder can
 * be deleted. Several tests pass their own write function in place of ::write to inject short
 * writes, interruptions and errors. They then check that the destination keeps its old bytes and
 * that no temporary file is left behind.
 */
#include "core/io/ArchiveWriter.h"
#include "core/model/LibraryError.h"
#include "core/support/DescribedError.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The destination's content before each test; every failure path must leave exactly these bytes.
const QByteArray oldContent = "old backup\n";
const QByteArray backup = "{\"schemaVersion\":1,\"exportedAt\":\"2026-03-01T08:15:30Z\",\"entries\":[],\"collections\":[]}\n";

// Returns an empty array when the file cannot be opened, so a missing file never matches non-empty
// expected content.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stops the whole run on an open failure or a short write, since later checks would be meaningless
// on a partial fixture.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file");
}

QStringList folderContents(const QString& folder)
{
    // Hidden entries are listed so a leftover dot-prefixed temporary file shows up; sorting by
    // name makes the lists comparable.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Returns the permission and special bits, for example 0600 for a file only its owner can read and
// write, or -1 when stat fails.
int mode(const QString& path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

// F_GETFD returns -1 for a descriptor number that is not open.
bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// Writes the backup in the pieces the store uses.
void writePieces(ArchiveWriter& writer)
{
    // Splits before the "entries" key so the writer always receives two separate write calls.
    const qsizetype cut = backup.indexOf("\"entries\"");
    writer.write(QByteArrayView(backup).first(cut));
    writer.write(QByteArrayView(backup).sliced(cut));
}

}

class ArchiveWriterTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_destination;

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_destination = m_dir->filePath(u"backup.json"_qs);
        writeFile(m_destination, oldContent);
    }

    void cleanup()
    {
        // Some tests remove write permission from the folder, and restoring owner rwx lets
        // QTemporaryDir delete it on reset.
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_dir.reset();
    }

    // The destination is replaced only by finish(); until then the backup lives in a private
    // temporary file beside it.
    void finishReplacesTheDestination()
    {
        ArchiveWriter writer(m_destination);
        QCOMPARE(writer.destination(), m_destination);
        const QFileInfo temporary(writer.temporary());
        QCOMPARE(temporary.absolutePath(), m_dir->path());
        // The name starts with a dot, carries an uppercase UUID in 8-4-4-4-12 groups and ends in
        // .tmp; on mismatch the actual name is printed.
        QVERIFY2(QRegularExpression(u"^\\.varnoly-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.tmp$"_qs)
                     .match(temporary.fileName())
                     .hasMatch(),
                 qPrintable(temporary.fileName()));
        QCOMPARE(mode(writer.temporary()), 0600);
        QCOMPARE(folderContents(m_dir->path()), QStringList({temporary.fileName(), u"backup.json"_qs}));

        writePieces(writer);
        // Writing alone leaves the destination untouched until finish().
        QCOMPARE(contents(m_destination), oldContent);
        writer.finish();

        QCOMPARE(contents(m_destination), backup);
        QCOMPARE(folderContents(m_dir->path()), QStringList({u"backup.json"_qs}));
    }

    void bareFileNameIsInTheWorkingFolder()
    {
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        // The working folder is process-wide, so it is restored before the failure is reported.
        try {
            ArchiveWriter writer(u"relative.json"_qs);
            // A relative destination is resolved against the current folder, and the temporary
            // file sits beside the resolved path.
            QCOMPARE(writer.destination(), m_dir->filePath(u"relative.json"_qs));
            QCOMPARE(QFileInfo(writer.temporary()).absolutePath(), m_dir->path());
            writePieces(writer);
            writer.finish();
        } catch (const DescribedError& error) {
            QDir::setCurrent(previous);
            QFAIL(qPrintable(error.description()));
        }
        QDir::setCurrent(previous);
        QCOMPARE(contents(m_dir->filePath(u"relative.json"_qs)), backup);
    }

    void unfinishedWriterLeavesNothingBehind()
    {
        {
            // Destroying the writer without finish() removes the temporary file and keeps the old
            // destination.
            ArchiveWriter writer(m_destination);
            writePieces(writer);
        }
        QCOMPARE(contents(m_destination), oldContent);
        QCOMPARE(folderContents(m_dir->path()), QStringList({u"backup.json"_qs}));

        const QString fresh = m_dir->filePath(u"fresh.json"_qs);
        {
            ArchiveWriter writer(fresh);
        }
        QVERIFY(!QFileInfo::exists(fresh));
        QCOMPARE(folderContents(m_dir->path()), QStringList({u"backup.json"_qs}));
    }

    void missingFolderCannotTakeTheFile()
    {
        try {
            // The constructor creates the temporary file, so a missing parent folder fails here
            // rather than at the first write.
            ArchiveWriter writer(m_dir->filePath(u"missing/backup.json"_qs));
            QFAIL("the temporary file was created");
        } catch (const LibraryError& error) {
            QCOMPARE(error.kind(), LibraryError::Kind::Invalid);
            QCOMPARE(error.description(), u"无法创建导出文件。"_qs);
        }
        QCOMPARE(folderContents(m_dir->path()), QStringList({u"backup.json"_qs}));
    }

    // Permissions do not stop root, so there the folder's refusal is simulated at the first write.
    void unwritableFolderLeavesTheDestination()
    {
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        // Root ignores folder permissions, so for root the injected write function reports EACCES
        // on the first write instead.
        if (::geteuid() != 0) {
            try {
                ArchiveWriter writer(m_destination);
                QFAIL("the temporary file was created");
            } catch (const LibraryError& error) {
                QCOMPARE(error.description(), u"无法创建导出文件。"_qs);
            }
        } else {
            try {
                ArchiveWriter writer(m_destination, [](int, const void*, size_t) -> ssize_t {
                    errno = EACCES;
                    return -1;
                });
                writePieces(writer);
                QFAIL("the write succeeded");
            } catch (const FileSystemError& error) {
                QCOMPARE(error.code(), EACCES);
            }
        }
        QCOMPARE(contents(m_destination), oldContent);
        QCOMPARE(folderContents(m_dir->path()), QStringList({u"backup.json"_qs}));
    }

    // A failing write (a full disk above all) is an error, never a shorter backup.
    void failingWrites_data()
    {
        // code is the errno expected, failAtCall is the 1-based write call that fails, and
        // noProgress makes that call return 0 instead of -1.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("failAtCall");
        QTest::addColumn<bool>("noProgress");
        QTest::newRow("disk full at once") << ENOSPC << 1 << false;
        QTest::newRow("disk full after a short write") << ENOSPC << 2 << false;
        QTest::newRow("input/output error in the second piece") << EIO << 3 << false;
        // A write returning 0 must still end in an ENOSPC error with no further call.
        QTest::newRow("write that makes no progress") << ENOSPC << 2 << true;
    }

    void failingWrites()
    {
        QFETCH(int, code);
        QFETCH(int, failAtCall);
        QFETCH(bool, noProgress);
        int calls = 0;
        QByteArray written;
        try {
            // Successful calls write at most 10 bytes, so the writer must loop over short writes.
            ArchiveWriter writer(m_destination, [&](int fd, const void* data, size_t size) -> ssize_t {
                if (++calls == failAtCall) {
                    if (noProgress)
                        return 0;
                    errno = code;
                    return -1;
                }
                const size_t part = std::min<size_t>(size, 10);
                written.append(static_cast<const char*>(data), qsizetype(part));
                return ::write(fd, data, part);
            });
            writePieces(writer);
            writer.finish();
            QFAIL("the backup was reported as written");
        } catch (const FileSystemError& error) {
            QCOMPARE(error.code(), code);
            // The message names the file the user chose, not the temporary beside it.
            QCOMPARE(error.path(), m_destination);
            QVERIFY2(error.description().contains(m_destination), qPrintable(error.description()));
        }
        // The writer stops at the failing call and never retries it.
        QCOMPARE(calls, failAtCall);
        // Everything that reached the temporary file is a prefix of the backup: no byte was
        // skipped or repeated.
        QVERIFY(backup.startsWith(written));
        QCOMPARE(contents(m_destination), oldContent);
        QCOMPARE(folderContents(m_dir->path()), QStringList({u"backup.json"_qs}));
    }

    void shortWritesAndInterruptionsAreResumed()
    {
        int calls = 0;
        // Every third call fails with EINTR and the rest write at most 7 bytes, so finish()
        // succeeds only if both cases are retried.
        ArchiveWriter writer(m_destination, [&](int fd, const void* data, size_t size) -> ssize_t {
            if (++calls % 3 == 0) {
                errno = EINTR;
                return -1;
            }
            return ::write(fd, data, std::min<size_t>(size, 7));
        });
        writePieces(writer);
        writer.finish();
        QCOMPARE(contents(m_destination), backup);
        QVERIFY(calls > int(backup.size() / 7));
    }

    void failedRenameLeavesTheDestination()
    {
        // A non-empty folder at the destination makes the final rename fail with EISDIR after
        // every write succeeded.
        const QString folder = m_dir->filePath(u"taken"_qs);
        QVERIFY(QDir().mkdir(folder));
        writeFile(folder + u"/inside.txt"_qs, oldContent);
        {
            ArchiveWriter writer(folder);
            writePieces(writer);
            try {
                writer.finish();
                QFAIL("the backup replaced a folder");
            } catch (const FileSystemError& error) {
                QCOMPARE(error.code(), EISDIR);
                QCOMPARE(error.path(), folder);
            }
        }
        QCOMPARE(folderContents(m_dir->path()), QStringList({u"backup.json"_qs, u"taken"_qs}));
        QCOMPARE(contents(folder + u"/inside.txt"_qs), oldContent);
    }

    // After finish() has closed the descriptor its number is reused; the writer must not close it
    // a second time when it is destroyed, with or without a failure in finish().
    void closesItsDescriptorOnce_data()
    {
        QTest::addColumn<bool>("renameFails");
        QTest::newRow("finished") << false;
        QTest::newRow("rename failed") << true;
    }

    void closesItsDescriptorOnce()
    {
        QFETCH(bool, renameFails);
        // Renaming over the test folder itself fails, which gives the failing finish() case.
        const QString destination = renameFails ? m_dir->path() : m_destination;
        int probe = -1;
        {
            ArchiveWriter writer(destination);
            writePieces(writer);
            try {
                writer.finish();
                QVERIFY(!renameFails);
            } catch (const FileSystemError&) {
                QVERIFY(renameFails);
            }
            // open returns the lowest free number, which can be the one finish() released; a
            // second close by the destructor would close this probe.
            probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            QVERIFY(probe >= 0);
        }
        QVERIFY(isOpen(probe));
        ::close(probe);
    }
};

QTEST_GUILESS_MAIN(ArchiveWriterTest)
#include "tst_archive_writer.moc"
