// Desktop integration: `make install` into a prefix (the installed program seeds a new library from the
// seed beside it; the desktop entry names it and passes desktop-file-validate), the application icon,
// and SIGTERM and SIGINT arriving as an ordinary quit.
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"
#include "ui/shell/AppIcon.h"
#include "ui/shell/QtTranslations.h"
#include "ui/shell/TerminationSignals.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <numeric>

namespace {

// Runs a program to its end; its output goes to the test log when it fails.
bool run(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs))
        return false;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed:\n%s", qUtf8Printable(program), process.readAll().constData());
        return false;
    }
    return true;
}

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

}

class DesktopIntegrationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The install into a prefix with a space in it: program, seed, icon and desktop entry; the
    // installed program seeds a new library and keeps running with its window.
    void installIntoAPrefix()
    {
        QTemporaryDir root;
        const QString prefix = root.filePath(QStringLiteral("my apps"));
        QVERIFY(run(QStringLiteral(VARNOLY_CMAKE_COMMAND),
                    {QStringLiteral("--install"), QStringLiteral(VARNOLY_BUILD_DIR), QStringLiteral("--prefix"), prefix}));
        const QString program = prefix + QStringLiteral("/bin/varnoly-desktop");
        QVERIFY(QFileInfo(program).isExecutable());
        QVERIFY(QFileInfo::exists(prefix + QStringLiteral("/bin/Varnoly_DictionaryCore.bundle/seed.json")));
        const QString icon = prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/varnoly-desktop.svg");
        QVERIFY(QFileInfo::exists(icon));
        const QString entryPath = prefix + QStringLiteral("/share/applications/varnoly-desktop.desktop");
        const QString entry = readText(entryPath);
        QVERIFY(entry.contains(QStringLiteral("\nName=岚页\n")));
        QVERIFY(entry.contains(QStringLiteral("\nIcon=varnoly-desktop\n")));
        QVERIFY2(entry.contains(QStringLiteral("\nExec=\"") + program + QStringLiteral("\"\n")), qPrintable(entry));
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (!validator.isEmpty())
            QVERIFY(run(validator, {entryPath}));
        else
            qWarning("desktop-file-validate is not installed; the desktop entry was not validated");

        // The installed program opens a new library and fills it from the seed beside it.
        const QString library = root.filePath(QStringLiteral("library.sqlite"));
        QProcess process;
        process.setProcessEnvironment(ShellTestSupport::applicationEnvironment(library, root.path(), QStringLiteral("offscreen")));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, QStringList());
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(ShellTestSupport::isSeeded(library), 30000);
        QCOMPARE(process.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // The icon built into the program is the installed one, and it draws.
    void icon()
    {
        const QString source = QStringLiteral(VARNOLY_SOURCE_DIR "/src/ui/shell/resources/varnoly-desktop.svg");
        QFile builtIn(AppIcon::resourcePath());
        QVERIFY(builtIn.open(QIODevice::ReadOnly));
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(builtIn.readAll(), file.readAll());
        const QPixmap pixmap = AppIcon::icon().pixmap(QSize(256, 256));
        QVERIFY(!pixmap.isNull());
        QImage image = pixmap.toImage();
        // Transparent corners, the page in the middle.
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
        QVERIFY(image.pixelColor(128, 70).lightness() > 200);
        const QList<int> sizes = {256, 48, 32, 16};
        QImage sheet(16 + std::accumulate(sizes.begin(), sizes.end(), 0) + 16 * sizes.size(), 256 + 32,
                     QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::transparent);
        QPainter painter(&sheet);
        int x = 16;
        for (int size : sizes) {
            painter.drawPixmap(x, 16, AppIcon::icon().pixmap(QSize(size, size)));
            x += size + 16;
        }
        painter.end();
        QDir().mkpath(ViewTestSupport::shotsFolder());
        sheet.save(QDir(ViewTestSupport::shotsFolder()).filePath(QStringLiteral("application-icon.png")));
    }

    // Qt's own texts read in Chinese once its translations are installed: the standard dialog buttons
    // and a text field's context menu.
    void qtTranslations()
    {
        if (!QtTranslations::install(*QCoreApplication::instance()))
            QSKIP("Qt's translation files are not installed here (qt6-translations-l10n)");
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QLineEdit field;
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text();
        QVERIFY2(texts.join(QLatin1Char(' ')).contains(QStringLiteral("粘贴")), qPrintable(texts.join(u'|')));
    }

    void terminationSignals_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    // A signal arrives on the main thread as `received`, once per signal; afterwards the previous
    // handler is back.
    void terminationSignals()
    {
        QFETCH(int, signalNumber);
        struct sigaction before = {};
        ::sigaction(signalNumber, nullptr, &before);
        {
            TerminationSignals termination;
            QVERIFY(termination.isInstalled());
            QSignalSpy received(&termination, &TerminationSignals::received);
            ::raise(signalNumber);
            QTRY_COMPARE(received.count(), 1);
            QCOMPARE(received.at(0).at(0).toInt(), signalNumber);
            ::raise(signalNumber);
            QTRY_COMPARE(received.count(), 2);
        }
        struct sigaction after = {};
        ::sigaction(signalNumber, nullptr, &after);
        QVERIFY(after.sa_handler == before.sa_handler);
    }
};

QTEST_MAIN(DesktopIntegrationTest)
#include "tst_desktop_integration.moc"
