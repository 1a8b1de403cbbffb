/*
 * Tests the library export: LibraryFiles::exportLibrary asks a SavePathChooser for a destination,
 * then writes either the JSON backup or the Markdown document of the model's library. Success
 * shows as a toast naming the chosen file, and failure shows as the model's error. FakeChooser
 * stands in for the save panel. It records what it was asked, then answers with a fixed path or a
 * cancel, or it keeps the callback so a test can answer after the model is gone. SQLiteFaults is
 * installed once for the test case and cleared after each test function. The last test calls the
 * store-level writers directly, inside a second mount of the library's folder.
 */
#include "AppTestSupport.h"
#include "SQLiteFaults.h"

#include "app/LibraryFiles.h"
#include "core/support/DescribedError.h"
#include "app/SavePathChooser.h"
#include "core/io/LibraryExport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace AppTestSupport;

namespace {

// Answers the save panel at once with a prepared path (or a cancel), or keeps the answer for later.
class FakeChooser : public SavePathChooser {
public:
    // An empty answer stands for a cancelled panel, and that is what the default constructor
    // gives.
    explicit FakeChooser(std::optional<QString> answer = {}) : m_answer(std::move(answer)) {}

    // Records each argument so a test can check the proposed name and suffix. It then either
    // answers with m_answer before returning, or parks the callback in pending when holdAnswer is
    // set.
    void chooseSavePath(const QString& proposedName, const QString& defaultSuffix, const QStringList& nameFilters,
                        std::function<void(std::optional<QString>)> done) override
    {
        // Counting calls lets a test prove the panel was never opened (0) or was opened exactly
        // once.
        ++calls;
        this->proposedName = proposedName;
        this->defaultSuffix = defaultSuffix;
        this->nameFilters = nameFilters;
        // With holdAnswer set, the export is still waiting when this returns, and the test fires
        // pending itself, for example after destroying the model.
        if (holdAnswer)
            pending = std::move(done);
        else
            done(m_answer);
    }

    int calls = 0;
    QString proposedName;
    QString defaultSuffix;
    QStringList nameFilters;
    bool holdAnswer = false;
    std::function<void(std::optional<QString>)> pending;

private:
    std::optional<QString> m_answer;
};

// Returns an empty array when the file cannot be opened. A destination that never existed
// therefore reads the same before and after a failed export.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates or overwrites the file, so a test can place an older file at the destination and then
// see whether an export replaced it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Hidden files are listed too and the list is sorted by name. Any extra file an export leaves
// beside its destination, including a dotted name, makes an exact list comparison fail.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}

class LibraryFilesTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once for the whole test case: the environment is isolated and the fault hooks are
    // installed a single time.
    void initTestCase()
    {
        TestSupport::isolate();
        SQLiteFaults::install();
    }
    // cleanup runs after every test function and data row, so a fault left set by a failing row
    // cannot reach the next one.
    void cleanup() { SQLiteFaults::set(SQLiteFaults::Fault::None); }

    void exportsTheJsonBackup()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 4, u"e"_qs, u"一篇文章"_qs);
        // The second entry goes to the trash, yet the backup below still holds four entries, so
        // the JSON backup includes trashed entries.
        fixture.direct().trash(ids.at(1), 1, u"mcp"_qs);
        AppModel& model = fixture.start();
        QTemporaryDir folder;
        // The space and the non-ASCII characters check that the chosen path survives unchanged
        // into the written file and into the toast.
        const QString destination = folder.filePath(u"我的 备份.json"_qs);
        FakeChooser chooser(destination);

        ToastLog toasts(model);
        // false selects the JSON backup and true selects the Markdown document.
        LibraryFiles::exportLibrary(model, false, chooser);
        QCOMPARE(chooser.calls, 1);
        QCOMPARE(chooser.proposedName, u"岚页词库备份.json"_qs);
        QCOMPARE(chooser.defaultSuffix, u"json"_qs);
        // QTRY because the write finishes asynchronously. The toast names only the file, not its
        // folder.
        QTRY_COMPARE(toasts.texts(), QStringList{u"已导出到 我的 备份.json"_qs});
        QVERIFY(!model.error());
        QVERIFY(!model.isSaving());

        const QJsonObject backup = QJsonDocument::fromJson(contentsOf(destination)).object();
        QCOMPARE(backup.value(u"schemaVersion"_qs).toInt(), 1);
        QCOMPARE(backup.value(u"entries"_qs).toArray().size(), 4);
        QCOMPARE(backup.value(u"collections"_qs).toArray().size(), 1);
        // Only the destination is left in the folder, so no side file remains after a successful
        // export.
        QCOMPARE(filesIn(folder.path()), QStringList{u"我的 备份.json"_qs});
    }

    // The Markdown document of the live entries, written in one piece over an existing file.
    void exportsTheMarkdownDocument_data()
    {
        QTest::addColumn<bool>("everythingTrashed");
        QTest::newRow("live entries") << false;
        QTest::newRow("every entry in the trash") << true;
    }
    // With three entries and the first trashed, the document contains e001 but never e000. When
    // all three are trashed, the document must equal the Markdown of an empty archive.
    void exportsTheMarkdownDocument()
    {
        QFETCH(bool, everythingTrashed);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        fixture.direct().trash(ids.at(0), 1, u"mcp"_qs);
        if (everythingTrashed) {
            fixture.direct().trash(ids.at(1), 1, u"mcp"_qs);
            fixture.direct().trash(ids.at(2), 1, u"mcp"_qs);
        }
        AppModel& model = fixture.start();
        QTemporaryDir folder;
        const QString destination = folder.filePath(u"词典.md"_qs);
        // An older file already sits at the destination. The exact comparison below shows it was
        // fully replaced, with none of its bytes left.
        writeFile(destination, "an older document");
        FakeChooser chooser(destination);

        ToastLog toasts(model);
        LibraryFiles::exportLibrary(model, true, chooser);
        QCOMPARE(chooser.proposedName, u"岚页概念词典.md"_qs);
        QCOMPARE(chooser.defaultSuffix, u"md"_qs);
        QTRY_COMPARE(toasts.texts(), QStringList{u"已导出到 词典.md"_qs});
        QVERIFY(!model.error());

        const QString document = QString::fromUtf8(contentsOf(destination));
        // The expected text comes from the store's own archive passed through
        // LibraryExport::markdown, so the test ties the file to that renderer rather than to
        // literal text.
        QCOMPARE(document, LibraryExport::markdown(fixture.direct().exportArchive(true)));
        QVERIFY(document.startsWith(u"# 岚页概念词典"_qs));
        QVERIFY(!document.contains(u"词e000"_qs));
        QCOMPARE(document.contains(u"词e001"_qs), !everythingTrashed);
        if (everythingTrashed)
            QCOMPARE(document, LibraryExport::markdown(LibraryArchive()));
        QCOMPARE(filesIn(folder.path()), QStringList{u"词典.md"_qs});
    }

    // A failed export shows its reason, leaves the destination as it was and shows no toast.
    void failedExportLeavesTheDestination_data()
    {
        QTest::addColumn<bool>("markdown");
        // A code for the switch in the test: 0 is the library, 1 its -wal file, 2 a path in a
        // missing folder, 3 an older backup while the library fails, 4 the -shm file, 5 a link to
        // the library, and 6 the library reached through a linked folder.
        QTest::addColumn<int>("destination");
        // An empty message means any error text is accepted; only the presence of an error is
        // checked.
        QTest::addColumn<QString>("message");
        // Both exports refuse every path that names the open library or its journal files.
        const QString refused = u"备份文件不能覆盖正在使用的词库。"_qs;
        const std::pair<const char*, int> libraryPaths[] = {{"the library", 0},
                                                            {"the library's log", 1},
                                                            {"the library's shared memory", 4},
                                                            {"a link to the library", 5},
                                                            {"the library through a linked folder", 6}};
        for (const auto& [name, destination] : libraryPaths) {
            QTest::addRow("backup over %s", name) << false << destination << refused;
            QTest::addRow("document over %s", name) << true << destination << refused;
        }
        QTest::newRow("backup into a missing folder") << false << 2 << QString();
        QTest::newRow("document into a missing folder") << true << 2 << QString();
        // Code 3: the destination is an ordinary writable file, but every SQLite call fails, so
        // the export fails while reading the library.
        QTest::newRow("backup, library unreadable") << false << 3 << u"disk I/O error"_qs;
        QTest::newRow("document, library unreadable") << true << 3 << u"disk I/O error"_qs;
    }
    void failedExportLeavesTheDestination()
    {
        QFETCH(bool, markdown);
        QFETCH(int, destination);
        QFETCH(QString, message);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        // Waits until the started model has selected an entry before exporting.
        QTRY_VERIFY(model.selectedEntry().has_value());
        QTemporaryDir folder;

        QString path;
        switch (destination) {
        case 0:
            path = fixture.library().path();
            break;
        case 1:
            path = fixture.library().path() + u"-wal"_qs;
            break;
        case 2:
            path = folder.filePath(u"missing/导出.json"_qs);
            break;
        case 4:
            path = fixture.library().path() + u"-shm"_qs;
            break;
        case 5:
            path = folder.filePath(u"词典.md"_qs);
            QVERIFY(QFile::link(fixture.library().path(), path));
            break;
        case 6:
            // Links the library's folder under the temporary folder as "alias", so the path
            // reaches the library file through a different directory name.
            QVERIFY(QFile::link(fixture.library().folder(), folder.filePath(u"alias"_qs)));
            path = folder.filePath(u"alias/"_qs) + QFileInfo(fixture.library().path()).fileName();
            break;
        // Code 3 lands here: an older backup that must still hold its old bytes afterwards.
        default:
            path = folder.filePath(u"导出.json"_qs);
            writeFile(path, "an older backup");
            break;
        }
        const QByteArray before = contentsOf(path);
        const QStringList filesBefore = filesIn(QFileInfo(path).absolutePath());
        FakeChooser chooser(path);
        // Faults are injected only for code 3 and only for as long as the scope lives.
        std::optional<SQLiteFaults::Scope> failing;
        if (destination == 3)
            failing.emplace(SQLiteFaults::Fault::Everything);

        LibraryFiles::exportLibrary(model, markdown, chooser);
        QTRY_VERIFY(model.error().has_value());
        // Faults are lifted before the store is read below, since the stats, entry and integrity
        // checks would otherwise fail on the injected faults.
        failing.reset();
        if (!message.isEmpty())
            QCOMPARE(*model.error(), message);
        QVERIFY(!model.toast());
        // The library's own files change with its own writes; what matters there is checked below.
        const bool libraryFile = destination <= 1 || destination >= 4;
        if (!libraryFile)
            QCOMPARE(contentsOf(path), before);
        QCOMPARE(filesIn(QFileInfo(path).absolutePath()), filesBefore);
        QVERIFY(!QFileInfo::exists(folder.filePath(u"missing"_qs)));
        // The three entries are still readable after the refused or failed export.
        QCOMPARE(fixture.direct().stats().entries, 3);
        QCOMPARE(fixture.direct().entry(ids.at(1)).id, ids.at(1));
        // The model is destroyed first, so the integrity check runs on a separate connection
        // alone.
        fixture.destroyModel();
        TestSupport::OtherConnection file(fixture.library().path());
        QCOMPARE(file.text(u"PRAGMA integrity_check"_qs), u"ok"_qs);
    }

    // model() without start() leaves no library open, so neither export may open the panel, toast,
    // fail or write.
    void withoutLibraryTheChooserIsNeverAsked()
    {
        ModelFixture fixture;
        AppModel& model = fixture.model();
        QTemporaryDir folder;
        FakeChooser chooser(folder.filePath(u"x.json"_qs));
        LibraryFiles::exportLibrary(model, false, chooser);
        LibraryFiles::exportLibrary(model, true, chooser);
        QCOMPARE(chooser.calls, 0);
        // Gives queued work 100 ms to surface a toast or an error if one were coming.
        idle(100);
        QVERIFY(!model.toast());
        QVERIFY(!model.error());
        QVERIFY(filesIn(folder.path()).isEmpty());
    }

    void cancelledChooserDoesNothing_data()
    {
        QTest::addColumn<bool>("markdown");
        QTest::newRow("backup") << false;
        QTest::newRow("document") << true;
    }
    void cancelledChooserDoesNothing()
    {
        QFETCH(bool, markdown);
        ModelFixture fixture;
        addEntries(fixture.direct(), 2);
        AppModel& model = fixture.start();
        // Default-constructed, the chooser answers with an empty optional, which is a cancel.
        FakeChooser chooser;
        LibraryFiles::exportLibrary(model, markdown, chooser);
        QCOMPARE(chooser.calls, 1);
        idle(100);
        QVERIFY(!model.toast());
        QVERIFY(!model.error());
    }

    // The panel may answer after the model is gone; nothing is written then.
    void answerAfterTheModelIsGone()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 2);
        fixture.start();
        QTemporaryDir folder;
        FakeChooser chooser;
        chooser.holdAnswer = true;
        LibraryFiles::exportLibrary(fixture.model(), false, chooser);
        // The callback was parked, so the export is still waiting for its path.
        QVERIFY(chooser.pending);
        fixture.destroyModel();
        // The late answer names a real, writable path, yet the folder must stay empty.
        chooser.pending(folder.filePath(u"late.json"_qs));
        idle(100);
        QVERIFY(filesIn(folder.path()).isEmpty());
    }

    // Another name for the library's folder (a bind mount, a second mount of the same file system)
    // reaches the same files: both exports refuse the library and its journal files through it too.
    void exportsRefuseTheLibraryThroughAnotherMount_data()
    {
        QTest::addColumn<bool>("markdown");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("outcome");
        const QString refused = u"备份文件不能覆盖正在使用的词库。"_qs;
        for (const bool markdown : {false, true}) {
            const char* kind = markdown ? "document" : "backup";
            QTest::addRow("%s over the library", kind) << markdown << u"library.sqlite"_qs << refused;
            QTest::addRow("%s over the log", kind) << markdown << u"library.sqlite-wal"_qs << refused;
            QTest::addRow("%s over the shared memory", kind) << markdown << u"library.sqlite-shm"_qs << refused;
            // A new file beside the library is allowed. Its outcome is empty, and the file must
            // then show up, non-empty, in the library's real folder.
            QTest::addRow("%s beside the library", kind) << markdown << u"导出.md"_qs << QString();
        }
    }

    // inSecondMount runs the lambda with the library's folder mounted again at alias. It returns
    // an empty optional when the machine cannot do that, which leads to the skip. The lambda
    // returns the DescribedError description, or an empty string when the write succeeded.
    void exportsRefuseTheLibraryThroughAnotherMount()
    {
        QFETCH(bool, markdown);
        QFETCH(QString, name);
        QFETCH(QString, outcome);
        TestSupport::TemporaryLibrary library;
        QTemporaryDir other;
        const QString alias = other.filePath(u"alias"_qs);
        QVERIFY(QDir().mkdir(alias));
        const std::optional<QString> message = TestSupport::inSecondMount(library.folder(), alias, [&] {
            auto store = library.open();
            // One entry is created through the store, so the count checked below is 1.
            store->create(TestSupport::draft(u"熵"_qs), u"desktop"_qs);
            try {
                if (markdown)
                    LibraryFiles::writeMarkdown(*store, alias + u'/' + name);
                else
                    store->exportArchive(alias + u'/' + name);
            } catch (const DescribedError& error) {
                return error.description();
            }
            return QString();
        });
        if (!message)
            QSKIP("this machine does not let a test mount a folder a second time");
        QCOMPARE(*message, outcome);
        // Whether refused or written, the library stays intact with its single entry.
        TestSupport::OtherConnection file(library.path());
        QCOMPARE(file.text(u"PRAGMA integrity_check"_qs), u"ok"_qs);
        QCOMPARE(file.scalar(u"SELECT COUNT(*) FROM entries"_qs), qint64(1));
        if (outcome.isEmpty())
            QVERIFY(QFileInfo(library.folder() + u'/' + name).size() > 0);
    }
};

QTEST_GUILESS_MAIN(LibraryFilesTest)
#include "tst_library_files.moc"
