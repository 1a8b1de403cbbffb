// The remembered reading position: restoring it (clamped, after the disclosures count), reporting
// scrolling once it stops, saving on switching away and at quit, and never before the restore.
#include "ReadingPaneTestTools.h"
#include "ui/common/ClickableDisclosure.h"
#include "ui/reading/ReadingColumn.h"
#include "ui/shell/MainWindow.h"

#include <QSignalSpy>

using namespace ReadingPaneTestTools;
using ViewTestSupport::ViewFixture;

namespace {

const QString all = QStringLiteral("all");

// A long entry "a" (and a second one "b"), shown in a pane 700 pixels high.
struct LongEntries {
    ViewFixture fixture;
    std::unique_ptr<PaneWindow> window;

    LongEntries()
    {
        addFullEntry(fixture.direct(), QStringLiteral("a"), QStringLiteral("甲"), {}, 60);
        addFullEntry(fixture.direct(), QStringLiteral("b"), QStringLiteral("乙"), {}, 60);
    }
    AppModel& start()
    {
        AppModel& model = fixture.start();
        window = std::make_unique<PaneWindow>(model);
        return model;
    }
    EntryDetailView* open(const QString& id, bool restored = true)
    {
        if (!window->host.isVisible() && !window->show({900, 700}))
            return nullptr;
        if (!selectAndWait(fixture.model(), id))
            return nullptr;
        return waitForPane(window->host, id, restored);
    }
    double saved(const QString& id) { return fixture.savedState().positions.value(all).value(id).offset; }
};

}

class ReadingPositionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A remembered offset beyond what the content allows opens at the bottom; later scrolling is saved.
    void restoresClampedOffset()
    {
        LongEntries world;
        AppModel& model = world.start();
        model.recordReadingPosition(ReadingPosition(100000, true, false), QStringLiteral("a"), all);
        EntryDetailView* pane = world.open(QStringLiteral("a"));
        QVERIFY(pane);
        QScrollBar* bar = scrollBar(pane);
        QVERIFY(bar->maximum() > 800);
        QVERIFY(bar->maximum() < 100000);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(pane->column()->deeperDisclosure()->isExpanded());
        QSignalSpy saves(pane, &EntryDetailView::positionSaved);
        bar->setValue(420);
        QTRY_COMPARE(saves.count(), 1);
        QCOMPARE(world.saved(QStringLiteral("a")), 420.0);
        QVERIFY(world.fixture.savedState().positions.value(all).value(QStringLiteral("a")).technicalExpanded);
    }

    // Scrolling in steps makes one save, 200 ms after the last step. The steps come with no event handled
    // between them, so the wait cannot end between them however busy the machine is; and timers end in
    // the order of their deadlines, so a wait of 200 ms that the test starts just before the last step
    // ends before the save.
    void oneSaveAfterScrollingStops()
    {
        LongEntries world;
        world.start();
        EntryDetailView* pane = world.open(QStringLiteral("a"));
        QVERIFY(pane);
        QScrollBar* bar = scrollBar(pane);
        QSignalSpy saves(pane, &EntryDetailView::positionSaved);
        AppTestSupport::EventOrder order(EntryDetailView::reportDelayMs, QStringLiteral("200 ms"));
        connect(pane, &EntryDetailView::positionSaved, &order, [&order] { order.append(QStringLiteral("saved")); });
        for (int step = 1; step <= 10; ++step) {
            if (step == 10)
                order.startWait();
            bar->setValue(bar->value() + 30);
        }
        QCOMPARE(saves.count(), 0);
        QTRY_COMPARE(order.events().size(), 2);
        QCOMPARE(order.events(), (QStringList{QStringLiteral("200 ms"), QStringLiteral("saved")}));
        AppTestSupport::idle(400);
        QCOMPARE(saves.count(), 1);
        QCOMPARE(world.saved(QStringLiteral("a")), double(bar->value()));
        QCOMPARE(bar->value(), 300);
    }

    // Another entry within 200 ms of scrolling: the old entry's offset is saved at once.
    void switchingSavesTheOffset()
    {
        LongEntries world;
        AppModel& model = world.start();
        EntryDetailView* pane = world.open(QStringLiteral("a"));
        QVERIFY(pane);
        scrollBar(pane)->setValue(333);
        model.select(QStringLiteral("b"));
        QVERIFY(waitForPane(world.window->host, QStringLiteral("b"), true));
        QCOMPARE(world.saved(QStringLiteral("a")), 333.0);
        // and coming back opens there.
        pane = world.open(QStringLiteral("a"));
        QVERIFY(pane);
        QCOMPARE(scrollBar(pane)->value(), 333);
    }

    // The quit hook saves the offset to disk before the model writes its state.
    void quitSavesTheOffset()
    {
        ViewFixture fixture;
        addFullEntry(fixture.direct(), QStringLiteral("a"), QStringLiteral("甲"), {}, 60);
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        ReadingPaneHost* host = nullptr;
        QTRY_VERIFY((host = window.findChild<ReadingPaneHost*>()));
        EntryDetailView* pane = waitForPane(*host, QStringLiteral("a"), true);
        QVERIFY(pane);
        scrollBar(pane)->setValue(250);
        // What main.cpp does on the way out.
        window.flushViewState();
        model.prepareForQuit();
        QSettings reread(fixture.settings().fileName(), QSettings::IniFormat);
        ReadingWorkspacePreferences preferences(&reread, fixture.direct().libraryIdentifier());
        QCOMPARE(preferences.load().positions.value(all).value(QStringLiteral("a")).offset, 250.0);
    }

    // Scrolling before the restore is neither reported nor kept: the remembered offset wins.
    void noSaveBeforeTheRestore()
    {
        LongEntries world;
        AppModel& model = world.start();
        model.recordReadingPosition(ReadingPosition(200, false, false), QStringLiteral("a"), all);
        EntryDetailView* pane = world.open(QStringLiteral("a"), false);
        QVERIFY(pane);
        QVERIFY(!pane->isRestored());
        QSignalSpy saves(pane, &EntryDetailView::positionSaved);
        scrollBar(pane)->setValue(50);
        QTRY_VERIFY(pane->isRestored());
        QCOMPARE(scrollBar(pane)->value(), 200);
        AppTestSupport::idle(350);
        QCOMPARE(saves.count(), 0);
        QCOMPARE(world.saved(QStringLiteral("a")), 200.0);
    }

    // Opening or closing a disclosure saves at once with its new state and the last offset.
    void disclosuresSaveAtOnce()
    {
        LongEntries world;
        AppModel& model = world.start();
        model.recordReadingPosition(ReadingPosition(90, false, false), QStringLiteral("a"), all);
        EntryDetailView* pane = world.open(QStringLiteral("a"));
        QVERIFY(pane);
        pane->column()->sourceDisclosure()->header()->click();
        ReadingPosition position = world.fixture.savedState().positions.value(all).value(QStringLiteral("a"));
        QVERIFY(position.sourceExpanded);
        QVERIFY(!position.technicalExpanded);
        QCOMPARE(position.offset, 90.0);
        pane->column()->sourceDisclosure()->header()->click();
        QVERIFY(!world.fixture.savedState().positions.value(all).value(QStringLiteral("a")).sourceExpanded);
    }
};

QTEST_MAIN(ReadingPositionTest)
#include "tst_reading_position.moc"
