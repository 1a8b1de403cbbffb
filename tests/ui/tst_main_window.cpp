// The main window: its panes and their width rules, replacing a pane, and the application starting.
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"
#include "ui/shell/CommandMenus.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PanePlaceholder.h"
#include "ui/shell/UnsavedNotesQuestion.h"

#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

using ViewTestSupport::ViewFixture;
using Pane = MainWindow::Pane;
// Registering Pane lets it serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(MainWindow::Pane)

namespace {

// Widths come in splitter order: sidebar, index, reading.
QList<int> paneWidths(const MainWindow& window)
{
    QList<int> widths;
    for (Pane pane : {Pane::Sidebar, Pane::Index, Pane::Reading})
        widths.append(window.pane(pane)->width());
    return widths;
}

// Drags the splitter's handle `index` (1: between sidebar and index, 2: between index and reading)
// by `dx` pixels.
void drag(QSplitter* splitter, int index, int dx)
{
    // QSplitter's handle 0 sits before the first widget and is never shown. So handle 1 separates
    // sidebar and index, and handle 2 separates index and reading.
    QSplitterHandle* handle = splitter->handle(index);
    const QPoint start = handle->rect().center();
    const QPoint end = start + QPoint(dx, 0);
    // The three events are sent synchronously to the handle, with no real pointer. The move
    // carries LeftButton in its button state, so the splitter treats it as a drag.
    QMouseEvent press(QEvent::MouseButtonPress, start, handle->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, end, handle->mapToGlobal(end), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(handle, &release);
}

}

// Every test builds its own window and model. Widths are checked against the default size, whose
// width is 1340 here, minus 2 pixels taken up by the two handles.
class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // At the first size the panes are 218, 314 and the rest; a wider window widens only the reading pane.
    void firstWidthsAndGrowth()
    {
        ViewFixture fixture;
        fixture.start();
        MainWindow window(fixture.model());
        QCOMPARE(window.windowTitle(), QStringLiteral("岚页"));
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        // The reading pane gets the rest: 1340 − 218 − 314 − 2 = 806.
        QCOMPARE(paneWidths(window), (QList<int>{218, 314, 1340 - 218 - 314 - 2}));
        window.resize(1600, 860);
        // Resizing lays out later, so QTRY waits. The reading pane becomes 1600 − 534 = 1066,
        // while the other two keep their widths.
        QTRY_COMPARE(paneWidths(window), (QList<int>{218, 314, 1600 - 218 - 314 - 2}));
        window.resize(1100, 860);
        // Shrinking to 1100 also takes width only from the reading pane, leaving 566.
        QTRY_COMPARE(paneWidths(window), (QList<int>{218, 314, 1100 - 218 - 314 - 2}));
        // The window's minimum is at least 1080 × 700.
        QVERIFY(window.minimumSizeHint().width() >= 1080);
        QVERIFY(window.minimumSizeHint().height() >= 700);
    }

    void dragLimits_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<int>("dx");
        QTest::addColumn<Pane>("moved");
        QTest::addColumn<int>("expected");
        // Starting from 218, a drag of −100 would give 118, so it is clamped to 200.
        QTest::newRow("sidebar narrower than 200") << 1 << -100 << Pane::Sidebar << 200;
        // 218 + 100 = 318 is clamped to 240.
        QTest::newRow("sidebar wider than 240") << 1 << 100 << Pane::Sidebar << 240;
        // 218 + 12 = 230 is inside the limits, so it is kept exactly.
        QTest::newRow("sidebar within its limits") << 1 << 12 << Pane::Sidebar << 230;
        // 314 − 200 = 114 is clamped to 270.
        QTest::newRow("index narrower than 270") << 2 << -200 << Pane::Index << 270;
        // 314 + 300 = 614 is clamped to 340.
        QTest::newRow("index wider than 340") << 2 << 300 << Pane::Index << 340;
    }

    // No drag collapses a pane or takes one past its limits; the reading pane keeps its minimum.
    void dragLimits()
    {
        QFETCH(int, handle);
        QFETCH(int, dx);
        QFETCH(Pane, moved);
        QFETCH(int, expected);
        ViewFixture fixture;
        fixture.start();
        MainWindow window(fixture.model());
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        drag(window.splitter(), handle, dx);
        // A tolerance of 2 pixels allows for rounding in the splitter.
        QTRY_VERIFY(std::abs(window.pane(moved)->width() - expected) <= 2);
        for (Pane pane : {Pane::Sidebar, Pane::Index, Pane::Reading}) {
            // Each pane's limits come from MainWindow::widths, not from the widgets themselves.
            const MainWindow::Widths limits = MainWindow::widths(pane);
            QVERIFY(window.pane(pane)->width() >= limits.minimum);
            QVERIFY(window.pane(pane)->width() <= limits.maximum);
        }
        const QList<int> widths = paneWidths(window);
        // A drag moves width between neighbouring panes but keeps the total at the default width.
        QCOMPARE(widths[0] + widths[1] + widths[2] + 2, 1340);
    }

    // At the narrowest window the reading pane keeps its 540 pixels.
    void narrowestWindow()
    {
        ViewFixture fixture;
        fixture.start();
        MainWindow window(fixture.model());
        // The window is asked for 900 pixels, but its minimum of at least 1080 wins.
        QVERIFY(ViewFixture::show(window, {900, 700}));
        QVERIFY(window.width() >= 1080);
        // Widening the index by 300 must stop where the reading pane would fall below 540, and
        // also within the index's own 270 to 340.
        drag(window.splitter(), 2, 300);
        QTRY_VERIFY(window.pane(Pane::Reading)->width() >= 540);
        QVERIFY(window.pane(Pane::Index)->width() >= 270);
        QVERIFY(window.pane(Pane::Index)->width() <= 340);
    }

    // A view replaces a placeholder; the old content goes, the width rules stay.
    void replacingAPane()
    {
        ViewFixture fixture;
        fixture.start();
        MainWindow window(fixture.model());
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        // The QPointer becomes null once the replaced widget is deleted, and QTRY_VERIFY waits for
        // that.
        QPointer<QWidget> old = window.pane(Pane::Index);
        QVERIFY(old);
        auto* view = new PanePlaceholder(Palette::Role::Note);
        // This minimum is below the index's 270, which shows that the window's limit outweighs the
        // widget's own minimum.
        view->setMinimumWidth(100);
        window.setPane(Pane::Index, view);
        QCOMPARE(window.pane(Pane::Index), view);
        QTRY_VERIFY(old.isNull());
        drag(window.splitter(), 2, -200);
        // 314 − 200 = 114 is clamped to the index minimum of 270.
        QTRY_COMPARE(view->width(), 270);
        QVERIFY(view->isVisible());
    }

    // The window starts the library when first shown and then follows outside changes.
    void showingStartsTheLibrary()
    {
        ViewFixture fixture;
        fixture.direct();
        AppModel& model = fixture.model();
        MainWindow window(model);
        // Constructing the window alone leaves the model not ready; only showing the window starts
        // it.
        QVERIFY(!model.ready());
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(model.ready());
        QCOMPARE(model.total(), 0);
        // These entries are added through a separate path after start, and the model's total must
        // catch up to 3 on its own.
        AppTestSupport::addEntries(fixture.direct(), 3);
        QTRY_COMPARE(model.total(), 3);
        ViewTestSupport::saveShot(window, QStringLiteral("window"));
    }

    // Closing the window (or "退出") with unsaved notes asks first; without them, or on SIGTERM, it
    // closes at once.
    void closingWithUnsavedNotes_data()
    {
        QTest::addColumn<int>("unsaved");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("nothing unsaved") << 0 << QString() << true;
        QTest::newRow("keep editing") << 2 << QStringLiteral("继续编辑") << false;
        QTest::newRow("escape") << 1 << QStringLiteral("Escape") << false;
        QTest::newRow("return") << 1 << QStringLiteral("Return") << false;
        QTest::newRow("discard") << 2 << QStringLiteral("放弃并退出") << true;
        QTest::newRow("SIGTERM") << 2 << QStringLiteral("SIGTERM") << true;
        // The desktop session ends: it asks for our data, then quits the application.
        QTest::newRow("logout") << 2 << QStringLiteral("logout") << true;
        // The logout was cancelled; later the user chooses "退出" and keeps editing when asked.
        QTest::newRow("退出 after a cancelled logout") << 2 << QStringLiteral("cancelled logout") << false;
    }

    void closingWithUnsavedNotes()
    {
        QFETCH(int, unsaved);
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        ViewFixture fixture;
        // Three stored entries exist, but the unsaved count comes only from the drafts inserted
        // below.
        AppTestSupport::addEntries(fixture.direct(), 3);
        AppModel& model = fixture.model();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(model.ready());
        // Each draft gets its own key, e0, e1 and so on, so the unsaved count equals the row's
        // unsaved value.
        for (int i = 0; i < unsaved; ++i)
            model.noteDrafts().cache().insert(QStringLiteral("e%1").arg(i), NoteDraft{QStringLiteral("草稿"), 1, {}});

        // The quit that QCoreApplication::quit() starts in a running application, and that the end of
        // the session sends.
        const auto applicationQuits = [] {
            // sendEvent delivers the quit to the application at once rather than queuing it.
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &quit);
        };
        if (answer == QStringLiteral("SIGTERM")) {
            // This path closes without showing the question, even with two unsaved drafts.
            window.quitWithoutAsking();
        } else if (answer == QStringLiteral("logout")) {
            // After sessionEnding, the quit that follows closes the window without asking.
            window.sessionEnding();
            applicationQuits();
        } else if (answer == QStringLiteral("cancelled logout")) {
            // The session-ending call comes first and is followed by a quit. The question must
            // still appear and keeping editing must keep the window, so the earlier call does not
            // silence later quits.
            window.sessionEnding();
            window.menus()->quitAction()->trigger();
            applicationQuits();
            QTRY_VERIFY(window.unsavedNotesQuestion() && window.unsavedNotesQuestion()->isVisible());
            window.unsavedNotesQuestion()->keepEditingButton()->click();
        } else {
            // close() succeeds at once only when nothing is unsaved. Otherwise it refuses, and the
            // question appears afterwards, which is why QTRY waits for it.
            QCOMPARE(window.close(), unsaved == 0);
            if (unsaved > 0) {
                QTRY_VERIFY(window.unsavedNotesQuestion() && window.unsavedNotesQuestion()->isVisible());
                UnsavedNotesQuestion* question = window.unsavedNotesQuestion();
                QCOMPARE(question->text(), QStringLiteral("还有 %1 条理解没有保存，退出后会丢失。").arg(unsaved));
                // Keep-editing is the default button, which is why the Return row expects the
                // window to stay open.
                QVERIFY(question->defaultButton() == question->keepEditingButton());
                if (answer == question->keepEditingButton()->text())
                    ViewTestSupport::saveShot(window, QStringLiteral("window-unsaved-notes"), {question});
                if (answer == QStringLiteral("Escape") || answer == QStringLiteral("Return"))
                    QTest::keyClick(question, answer == QStringLiteral("Escape") ? Qt::Key_Escape : Qt::Key_Return);
                else if (answer == question->discardButton()->text())
                    question->discardButton()->click();
                else
                    question->keepEditingButton()->click();
            }
        }
        // Rows marked closed must end with the window hidden; the others keep it visible.
        QTRY_COMPARE(window.isVisible(), !closed);
        // In every path the question is gone at the end, whether it was answered or never shown.
        QTRY_VERIFY(!window.unsavedNotesQuestion());
        // The drafts count is unchanged in every row, so no path here saves or clears them.
        QCOMPARE(model.noteDrafts().unsavedCount(), qsizetype(unsaved));
    }

    // The built application opens a new library at VARNOLY_DATABASE, fills it with the samples and
    // keeps running with its window.
    void theApplicationStarts()
    {
        // The temporary folder serves as the home folder and holds the new library file. It is
        // removed when the test ends.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString library = home.filePath(QStringLiteral("library.sqlite"));
        QProcess process;
        // The child process gets an environment built from the library path and home folder, and
        // it runs on the offscreen platform, so no display is needed.
        process.setProcessEnvironment(ShellTestSupport::applicationEnvironment(library, home.path(), QStringLiteral("offscreen")));
        // The child's error output appears in the test's own log.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The executable's path comes from a compile-time macro.
        process.start(QStringLiteral(VARNOLY_DESKTOP_EXECUTABLE), QStringList());
        QVERIFY(process.waitForStarted());
        // Seeding may take a while, so the wait is up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(ShellTestSupport::isSeeded(library), 20000);
        QCOMPARE(process.state(), QProcess::Running);
        // The application keeps running with its window, so it has to be killed. waitForFinished
        // lets it end before the temporary folder is removed.
        process.kill();
        process.waitForFinished();
    }
};

// Expands to a main that creates the application object and runs MainWindowTest.
QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
