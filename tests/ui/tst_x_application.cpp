// The built varnoly-desktop in a real X session: it opens and seeds a new library, shows the first
// entry, picks up what the agent server commits (a new entry, an edit of the entry on screen) within
// a few polls, and quits cleanly on SIGTERM with its settings written. What the window shows is read
// from its debug lines ("list shown: total=… selected=… revision=…") and from screen grabs.
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

struct Shown {
    qint64 total = -1;
    QString selected;
    qint64 revision = -1;
};

// The application with its own library, settings and data folders, and its debug lines collected.
class Application {
public:
    Application()
    {
        m_environment = ShellTestSupport::applicationEnvironment(library(), m_home.path(), QStringLiteral("xcb"));
        m_environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("varnoly.shell.debug=true"));
        m_process.setProcessEnvironment(m_environment);
        QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] {
            m_output += QString::fromUtf8(m_process.readAllStandardError());
        });
    }

    ~Application()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString library() const { return m_home.filePath(QStringLiteral("library.sqlite")); }
    QString settingsFile() const
    {
        return ShellTestSupport::applicationSettingsFile(m_home.path());
    }
    QProcess& process() { return m_process; }
    const QString& output() const { return m_output; }

    bool start()
    {
        m_process.start(QStringLiteral(VARNOLY_DESKTOP_EXECUTABLE), QStringList());
        return m_process.waitForStarted();
    }

    // The last "list shown" line so far.
    std::optional<Shown> shown() const
    {
        static const QRegularExpression line(QStringLiteral("list shown: total=(\\d+) selected=(\\S+) revision=(\\S+)"));
        std::optional<Shown> last;
        auto matches = line.globalMatch(m_output);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            bool numeric = false;
            const qint64 revision = match.captured(3).toLongLong(&numeric);
            last = Shown{match.captured(1).toLongLong(), match.captured(2), numeric ? revision : -1};
        }
        return last;
    }

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QString m_output;
};

QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1400, 900).toImage();
}

void saveScreen(const QImage& screen, const QString& name)
{
    QDir().mkpath(ViewTestSupport::shotsFolder());
    if (screen.isNull() || !screen.save(QDir(ViewTestSupport::shotsFolder()).filePath(name + QStringLiteral(".png"))))
        qWarning("could not save the screen grab %s", qUtf8Printable(name));
}

}

class ApplicationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsTheAgentAndQuitsOnSigterm()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        Application application;
        QVERIFY(application.start());

        // The seeded library, its first entry selected and loaded.
        QTRY_VERIFY_WITH_TIMEOUT(application.shown() && application.shown()->revision > 0, 30000);
        const Shown first = *application.shown();
        QVERIFY(first.total > 0);
        // The window shows the entry: the screen has more than one colour.
        QImage started;
        const auto painted = [&started] {
            started = grabScreen();
            return started.width() > 700 && started.height() > 300
                && started.pixelColor(700, 300) != started.pixelColor(100, 300);
        };
        QTRY_VERIFY_WITH_TIMEOUT(painted(), 10000);
        saveScreen(started, QStringLiteral("application-started"));

        // The agent server writes: a new entry, then an edit of the entry on screen.
        {
            DictionaryStore agent(application.library(), false);
            agent.create(TestSupport::draft(QStringLiteral("Agent 收录的概念")), QStringLiteral("mcp"));
            EntryPatch patch;
            patch.summary = QStringLiteral("Agent 改写了这句解释。");
            const Entry edited = agent.update(first.selected, patch, first.revision, QStringLiteral("mcp"));
            QCOMPARE(edited.revision, first.revision + 1);
        }
        const auto caughtUp = [&] {
            const std::optional<Shown> now = application.shown();
            return now && now->total == first.total + 1 && now->selected == first.selected
                && now->revision == first.revision + 1;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(caughtUp(), qPrintable(application.output()), 30000);
        // The reading pane repaints with the agent's text.
        QImage after;
        QTRY_VERIFY_WITH_TIMEOUT((after = grabScreen()) != started, 10000);
        saveScreen(after, QStringLiteral("application-after-agent"));

        // SIGTERM: the ordinary quit path, exit status 0, the reading workspace written.
        QVERIFY(::kill(static_cast<pid_t>(application.process().processId()), SIGTERM) == 0);
        QVERIFY(application.process().waitForFinished(30000));
        QCOMPARE(application.process().exitStatus(), QProcess::NormalExit);
        QVERIFY2(application.process().exitCode() == 0, qPrintable(application.output()));
        QVERIFY2(QFileInfo::exists(application.settingsFile()), qPrintable(application.settingsFile()));
        QSettings settings(application.settingsFile(), QSettings::IniFormat);
        const QStringList keys = settings.allKeys();
        QVERIFY2(std::any_of(keys.begin(), keys.end(),
                             [](const QString& key) { return key.startsWith(QStringLiteral("reading-workspace-v1.")); }),
                 qPrintable(keys.join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(ApplicationTest)
#include "tst_x_application.moc"
