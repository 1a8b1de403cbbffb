// The agent connection view and the settings window: the registration command, copying it, the
// library path, the documentation link and closing.
#include "ViewTestSupport.h"

#include "ui/common/SelectableText.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/tools/AgentCommand.h"
#include "ui/tools/AgentConnectionView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using ViewTestSupport::ViewFixture;

namespace {

// Set only for the copy of this program that startedThroughALinkedFolder launches; main checks
// that the variable is present, not its value, and then prints the server path and exits instead
// of running the tests.
constexpr const char* printServerPathVariable = "VARNOLY_TEST_PRINT_SERVER_PATH";

// Sets the documentation base for as long as it lives.
class DocumentationBase {
public:
    // Writes the base under AgentCommand's key in the application's default QSettings. The
    // destructor removes that key, so after each scope the view goes back to its built-in default
    // base.
    explicit DocumentationBase(const QString& base)
    {
        QSettings().setValue(QLatin1StringView(AgentCommand::documentationBaseKey), base);
    }
    ~DocumentationBase() { QSettings().remove(QLatin1StringView(AgentCommand::documentationBaseKey)); }
};

}

class AgentConnectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commands_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("command");
        QTest::newRow("plain") << u"/opt/varnoly"_qs << u"codex mcp add varnoly -- '/opt/varnoly/varnoly' mcp"_qs;
        // A single quote cannot appear inside single quotes, so each one becomes close-quote,
        // backslash-quote, reopen: it's turns into 'it'\''s. The doubled backslash is only C++
        // escaping for one backslash.
        QTest::newRow("single quote") << u"/tmp/it's"_qs << u"codex mcp add varnoly -- '/tmp/it'\\''s/varnoly' mcp"_qs;
        QTest::newRow("two quotes") << u"/a'b'c"_qs << u"codex mcp add varnoly -- '/a'\\''b'\\''c/varnoly' mcp"_qs;
        QTest::newRow("spaces") << u"/home/me/My Apps"_qs << u"codex mcp add varnoly -- '/home/me/My Apps/varnoly' mcp"_qs;
        // Inside single quotes the shell expands nothing, so $HOME, the backticks, the semicolon
        // and the backslash all pass through unchanged.
        QTest::newRow("shell characters") << u"/tmp/$HOME/`id`;\\x"_qs
                                          << u"codex mcp add varnoly -- '/tmp/$HOME/`id`;\\x/varnoly' mcp"_qs;
        // Appending the server name to "/" must give "/varnoly", not "//varnoly".
        QTest::newRow("root") << u"/"_qs << u"codex mcp add varnoly -- '/varnoly' mcp"_qs;
        QTest::newRow("Chinese") << u"/home/我/应用"_qs << u"codex mcp add varnoly -- '/home/我/应用/varnoly' mcp"_qs;
    }
    // The path is single-quoted for a POSIX shell; only the single quote is escaped.
    void commands()
    {
        QFETCH(QString, folder);
        QFETCH(QString, command);
        // serverPath(folder) gives the folder plus "/varnoly". registrationCommand quotes that
        // path between "codex mcp add varnoly --" and "mcp".
        QCOMPARE(AgentCommand::registrationCommand(AgentCommand::serverPath(folder)), command);
    }

    void launchFolders_data()
    {
        // "@" stands for a folder holding bin/tool (executable), data/tool (not executable) and
        // link -> bin.
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("workingFolder");
        QTest::addColumn<QString>("searchPath");
        QTest::addColumn<QString>("folder");
        QTest::newRow("absolute, through a link") << u"@/link/tool"_qs << u"/elsewhere"_qs << QString() << u"@/link"_qs;
        QTest::newRow("relative, through a link") << u"link/tool"_qs << u"@"_qs << QString() << u"@/link"_qs;
        QTest::newRow("dot steps dropped") << u"./link//./tool"_qs << u"@/"_qs << QString() << u"@/link"_qs;
        // Here the ".." step is left in the result rather than collapsed, so the folder still
        // passes through the link.
        QTest::newRow("dot-dot kept") << u"../bin/tool"_qs << u"@/link"_qs << QString() << u"@/link/../bin"_qs;
        QTest::newRow("at the root") << u"/tool"_qs << u"@"_qs << QString() << u"/"_qs;
        // The search goes along PATH in order. @/data holds a tool that is not executable, and
        // @/none does not exist. @/link is the first entry whose tool is executable, so it wins
        // over @/bin even though both reach the same file.
        QTest::newRow("bare name, through PATH") << u"tool"_qs << u"/elsewhere"_qs << u"@/data:@/none:@/link:@/bin"_qs
                                                 << u"@/link"_qs;
        // The empty entry between the colons stands for the working folder, @/link, and it is
        // reached before @/bin.
        QTest::newRow("bare name, empty PATH entry") << u"tool"_qs << u"@/link"_qs << u"@/data::@/bin"_qs << u"@/link"_qs;
        // A relative entry is taken against the working folder, so "link" under @ gives @/link.
        QTest::newRow("bare name, relative PATH entry") << u"tool"_qs << u"@"_qs << u"link"_qs << u"@/link"_qs;
        // When no PATH entry has an executable tool, the result falls back to the working folder,
        // even though data/tool there is not executable.
        QTest::newRow("bare name, not on PATH") << u"tool"_qs << u"@/data"_qs << u"@/none"_qs << u"@/data"_qs;
    }
    // The folder of the first argument as it was given: made absolute, no link followed.
    void launchFolders()
    {
        QFETCH(QString, argument);
        QFETCH(QString, workingFolder);
        QFETCH(QString, searchPath);
        QFETCH(QString, folder);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir dir(root.path());
        QVERIFY(dir.mkpath(u"bin"_qs) && dir.mkpath(u"data"_qs));
        for (const QString& name : {u"bin/tool"_qs, u"data/tool"_qs}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Only bin/tool gets owner execute; data/tool keeps the permissions it was created with,
        // which is what makes the PATH rows skip it.
        QVERIFY(QFile::setPermissions(dir.filePath(u"bin/tool"_qs), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(QFile::link(dir.filePath(u"bin"_qs), dir.filePath(u"link"_qs)));
        // Replaces every "@" with the temporary folder in each column. An empty search path stays
        // empty.
        const auto place = [&](QString text) { return text.replace(QLatin1Char('@'), root.path()); };
        QCOMPARE(AgentCommand::launchFolder(place(argument), place(workingFolder), place(searchPath)), place(folder));
    }

    void startedThroughALinkedFolder_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::newRow("absolute path") << false;
        QTest::newRow("relative path") << true;
    }
    // Started through a linked folder, the command names the link's folder, also after the working
    // folder has changed.
    void startedThroughALinkedFolder()
    {
        QFETCH(bool, relative);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // canonicalPath resolves any link in the temporary folder's own path. That leaves the link
        // made below as the only one the child's path goes through.
        const QString base = QDir(root.path()).canonicalPath();
        QVERIFY(QFile::link(QCoreApplication::applicationDirPath(), base + u"/link"_qs));
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QProcess process;
        process.setWorkingDirectory(base);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(printServerPathVariable), u"1"_qs);
        process.setProcessEnvironment(environment);
        // The relative form is resolved against the working directory set above. Both forms name
        // the binary through the link, not through its real folder.
        process.start((relative ? u"link/"_qs : base + u"/link/"_qs) + name, {});
        QVERIFY(process.waitForFinished(60'000));
        QCOMPARE(process.exitCode(), 0);
        // The expected folder is the link's folder, although the child moves to the root folder
        // before asking for the path.
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), base + u"/link/varnoly"_qs);
    }

    // The view's command names the agent server beside this program.
    void commandOfTheView()
    {
        const QString path = AgentCommand::serverPath();
        // Without an argument, serverPath uses the folder of the first program argument, made
        // absolute.
        QCOMPARE(path, QFileInfo(QCoreApplication::arguments().constFirst()).absolutePath() + u"/varnoly"_qs);
        ViewFixture fixture;
        AgentConnectionView view(fixture.model());
        QCOMPARE(view.commandText()->text(), AgentCommand::registrationCommand(path));
    }

    // Copying puts exactly the command on the clipboard, replacing what was there, and says so.
    void copying()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        auto* before = new QMimeData;
        before->setHtml(u"<b>旧内容</b>"_qs);
        before->setText(u"旧内容"_qs);
        // The clipboard starts with both HTML and text, so the missing HTML afterwards shows the
        // copy replaced the whole content rather than only the text.
        QGuiApplication::clipboard()->setMimeData(before);
        AgentConnectionView view(model);
        QVERIFY(ViewFixture::show(view, view.sizeHint()));
        QTest::mouseClick(view.copyButton(), Qt::LeftButton);
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(copied->text(), AgentConnectionView::command());
        QVERIFY(!copied->hasHtml());
        QCOMPARE(model.toast(), std::optional<QString>(u"已复制连接命令"_qs));
    }

    // Before the library is open the row shows the default path (the variable when set); afterwards
    // the open library's.
    void libraryPath()
    {
        ViewFixture fixture;
        AppModel& model = fixture.model();
        // This value is read while the library is still closed. The first view lives only in the
        // inner scope; the second, made after the variable is unset, shows DictionaryStore's
        // default path.
        qputenv("VARNOLY_DATABASE", "/srv/岚页/a very long folder name that has to wrap somewhere/library.sqlite");
        {
            AgentConnectionView view(model);
            QCOMPARE(view.pathText()->text(), u"/srv/岚页/a very long folder name that has to wrap somewhere/library.sqlite"_qs);
        }
        qunsetenv("VARNOLY_DATABASE");
        AgentConnectionView view(model);
        QCOMPARE(view.pathText()->text(), DictionaryStore::defaultPath());
        fixture.start();
        // Polled, because the row takes up the open library's path at some point after start runs.
        QTRY_COMPARE(view.pathText()->text(), fixture.library().path());
    }

    void documentationAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::newRow("https host") << u"https://docs.example.test"_qs << u"https://docs.example.test/docs/extend/mcp"_qs;
        // Path, query and fragment are dropped; the port is kept.
        QTest::newRow("http with port, path dropped") << u"http://docs.example.test:8080/other?x=1#y"_qs
                                                       << u"http://docs.example.test:8080/docs/extend/mcp"_qs;
        // The expected address has the scheme and host in lower case.
        QTest::newRow("upper-case scheme") << u"HTTPS://Docs.Example.Test"_qs << u"https://docs.example.test/docs/extend/mcp"_qs;
        QTest::newRow("no host") << u"https://"_qs << QString();
        QTest::newRow("file") << u"file:///etc/passwd"_qs << QString();
        QTest::newRow("script") << u"javascript:alert(1)"_qs << QString();
        QTest::newRow("no scheme") << u"docs.example.test"_qs << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    // Only an http or https base with a host makes an address; it keeps only scheme, host and port.
    void documentationAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        const std::optional<QUrl> page = AgentCommand::documentationUrl(base);
        QCOMPARE(page ? page->toString() : QString(), url);
    }

    // The link opens the documentation under the default base, or under the configured one when it is
    // usable.
    void linkOpensTheDocumentation()
    {
        ViewFixture fixture;
        AgentConnectionView view(fixture.model());
        QVERIFY(ViewFixture::show(view, view.sizeHint()));
        // Records the http and https URLs that the clicks would open, in order, instead of opening
        // them.
        ViewTestSupport::OpenedUrls catcher({u"https"_qs, u"http"_qs});
        QTest::mouseClick(view.documentationLink(), Qt::LeftButton);
        {
            DocumentationBase base(u"http://docs.example.test"_qs);
            QTest::mouseClick(view.documentationLink(), Qt::LeftButton);
        }
        {
            DocumentationBase base(u"javascript:alert(1)"_qs);
            QTest::mouseClick(view.documentationLink(), Qt::LeftButton);
        }
        // The first click, with no base set, and the third, with the unusable javascript base,
        // both expect this default address.
        const QUrl standard(QString::fromUtf16(AgentCommand::defaultDocumentationBase) + u"/docs/extend/mcp"_qs);
        QCOMPARE(catcher.urls, (QList<QUrl>{standard, QUrl(u"http://docs.example.test/docs/extend/mcp"_qs), standard}));
    }

    // The settings window shows the whole view, 620 wide and as tall as its content; "完成" and Escape
    // close it.
    void settingsWindow()
    {
        ViewFixture fixture;
        // A long path with no spaces forces SelectableText to wrap it at the row's width. The
        // variable is unset only after the window is exposed, once the view has shown it.
        qputenv("VARNOLY_DATABASE", "/srv/岚页/a-very-long-folder-name-without-any-spaces-that-has-to-wrap-because-it-is-far-wider-than-the-row/library.sqlite");
        auto* view = new AgentConnectionView(fixture.model());
        SettingsWindow window(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        qunsetenv("VARNOLY_DATABASE");
        QCOMPARE(window.width(), AgentConnectionView::fixedWidth);
        QTRY_COMPARE(window.height(), view->heightForWidth(AgentConnectionView::fixedWidth));
        for (SelectableText* text : {view->commandText(), view->pathText()}) {
            // Each text is exactly as tall as its height for its width and ends inside the view,
            // so no wrapped line is cut off.
            QCOMPARE(text->height(), text->heightForWidth(text->width()));
            QVERIFY(text->geometry().bottom() < view->height());
        }
        // Requires at least 30 pixels between the link and the view's bottom edge.
        QVERIFY(view->documentationLink()->geometry().bottom() <= view->height() - 30);
        ViewTestSupport::saveShot(window, u"agent-connection"_qs);

        QSignalSpy done(view, &AgentConnectionView::doneRequested);
        // Escape on the done button emits doneRequested once and hides the window.
        QTest::keyClick(view->doneButton(), Qt::Key_Escape);
        QCOMPARE(done.size(), 1);
        QVERIFY(!window.isVisible());
        // Shown again to check the click path as well; the spy keeps counting, so the count
        // reaches 2.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(view->doneButton(), Qt::LeftButton);
        QCOMPARE(done.size(), 2);
        QVERIFY(!window.isVisible());
    }
};

int main(int argc, char* argv[])
{
    // Started again by startedThroughALinkedFolder: the agent server's path as this process sees it,
    // after moving away from the folder it was started in.
    if (qEnvironmentVariableIsSet(printServerPathVariable)) {
        // A QCoreApplication is enough here, because this path opens no widget.
        QCoreApplication application(argc, argv);
        // Moving to the root folder shows the printed path does not depend on the folder the
        // process was started in.
        QDir::setCurrent(QDir::rootPath());
        QTextStream(stdout) << AgentCommand::serverPath() << Qt::endl;
        return 0;
    }
    QApplication application(argc, argv);
    // With logical DPI fixed at 96, pixel sizes such as fixedWidth and the heights compared in
    // settingsWindow come out the same on every screen.
    application.setAttribute(Qt::AA_Use96Dpi, true);
    AgentConnectionTest test;
    // Records this file's source folder for the QTest data-finding helpers before the tests run.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_agent_connection.moc"
