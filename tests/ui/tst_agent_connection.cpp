// The agent connection view and the settings window: the registration command, copying it, the
// library path, the documentation link and closing.
#include "ViewTestSupport.h"

#include "ui/shell/SettingsWindow.h"
#include "ui/tools/AgentCommand.h"
#include "ui/tools/AgentConnectionView.h"
#include "ui/tools/SelectableText.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using ViewTestSupport::ViewFixture;

namespace {

// Sets the documentation base for as long as it lives.
class DocumentationBase {
public:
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
        QTest::newRow("single quote") << u"/tmp/it's"_qs << u"codex mcp add varnoly -- '/tmp/it'\\''s/varnoly' mcp"_qs;
        QTest::newRow("two quotes") << u"/a'b'c"_qs << u"codex mcp add varnoly -- '/a'\\''b'\\''c/varnoly' mcp"_qs;
        QTest::newRow("spaces") << u"/home/me/My Apps"_qs << u"codex mcp add varnoly -- '/home/me/My Apps/varnoly' mcp"_qs;
        QTest::newRow("shell characters") << u"/tmp/$HOME/`id`;\\x"_qs
                                          << u"codex mcp add varnoly -- '/tmp/$HOME/`id`;\\x/varnoly' mcp"_qs;
        QTest::newRow("root") << u"/"_qs << u"codex mcp add varnoly -- '/varnoly' mcp"_qs;
        QTest::newRow("Chinese") << u"/home/我/应用"_qs << u"codex mcp add varnoly -- '/home/我/应用/varnoly' mcp"_qs;
    }
    // The path is single-quoted for a POSIX shell; only the single quote is escaped.
    void commands()
    {
        QFETCH(QString, folder);
        QFETCH(QString, command);
        QCOMPARE(AgentCommand::registrationCommand(AgentCommand::serverPath(folder)), command);
    }

    // The agent server is looked for beside this program, by its absolute folder.
    void serverPathIsAbsolute()
    {
        const QString path = AgentCommand::serverPath();
        QVERIFY(QDir::isAbsolutePath(path));
        QCOMPARE(path, QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + u"/varnoly"_qs);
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
        qputenv("VARNOLY_DATABASE", "/srv/岚页/a very long folder name that has to wrap somewhere/library.sqlite");
        {
            AgentConnectionView view(model);
            QCOMPARE(view.pathText()->text(), u"/srv/岚页/a very long folder name that has to wrap somewhere/library.sqlite"_qs);
        }
        qunsetenv("VARNOLY_DATABASE");
        AgentConnectionView view(model);
        QCOMPARE(view.pathText()->text(), DictionaryStore::defaultPath());
        fixture.start();
        QTRY_COMPARE(view.pathText()->text(), fixture.library().path());
    }

    void documentationAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::newRow("https host") << u"https://docs.example.test"_qs << u"https://docs.example.test/docs/extend/mcp"_qs;
        QTest::newRow("http with port, path dropped") << u"http://docs.example.test:8080/other?x=1#y"_qs
                                                       << u"http://docs.example.test:8080/docs/extend/mcp"_qs;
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
        const QUrl standard(QString::fromUtf16(AgentCommand::defaultDocumentationBase) + u"/docs/extend/mcp"_qs);
        QCOMPARE(catcher.urls, (QList<QUrl>{standard, QUrl(u"http://docs.example.test/docs/extend/mcp"_qs), standard}));
    }

    // The settings window shows the whole view, 620 wide and as tall as its content; "完成" and Escape
    // close it.
    void settingsWindow()
    {
        ViewFixture fixture;
        qputenv("VARNOLY_DATABASE", "/srv/岚页/a-very-long-folder-name-without-any-spaces-that-has-to-wrap-because-it-is-far-wider-than-the-row/library.sqlite");
        auto* view = new AgentConnectionView(fixture.model());
        SettingsWindow window(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        qunsetenv("VARNOLY_DATABASE");
        QCOMPARE(window.width(), AgentConnectionView::fixedWidth);
        QTRY_COMPARE(window.height(), view->heightForWidth(AgentConnectionView::fixedWidth));
        for (SelectableText* text : {view->commandText(), view->pathText()}) {
            QCOMPARE(text->height(), text->heightForWidth(text->width()));
            QVERIFY(text->geometry().bottom() < view->height());
        }
        QVERIFY(view->documentationLink()->geometry().bottom() <= view->height() - 30);
        ViewTestSupport::saveShot(window, u"agent-connection"_qs);

        QSignalSpy done(view, &AgentConnectionView::doneRequested);
        QTest::keyClick(view->doneButton(), Qt::Key_Escape);
        QCOMPARE(done.size(), 1);
        QVERIFY(!window.isVisible());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(view->doneButton(), Qt::LeftButton);
        QCOMPARE(done.size(), 2);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(AgentConnectionTest)
#include "tst_agent_connection.moc"
