#include "AppTestSupport.h"
#include "SQLiteFaults.h"

#include <QSignalSpy>
#include <QTest>

using namespace AppTestSupport;

namespace {

// Polls run every 50 ms in the fixture; this is several passes.
constexpr int severalPasses = 300;

}

class AppPollingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        SQLiteFaults::install();
    }
    void cleanup() { SQLiteFaults::set(SQLiteFaults::Fault::None); }

    // One poll pass brings in counters, collections, the list and the selected entry's new revision.
    void outsideCommitIsPickedUp()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 5, u"e"_qs, u"第一篇"_qs);
        AppModel& model = fixture.start();
        model.select(ids.at(2));
        QTRY_COMPARE(model.selectedEntry() ? model.selectedEntry()->id : QString(), ids.at(2));
        model.pollForExternalChanges();

        DictionaryStore& agent = fixture.direct();
        EntryPatch patch;
        patch.summary = u"Agent 改写的解释"_qs;
        agent.update(ids.at(2), patch, 1, u"mcp"_qs);
        addEntries(agent, 2, u"n"_qs, u"第二篇"_qs);

        QTRY_COMPARE(model.total(), 7);
        QTRY_COMPARE(model.stats().entries, 7);
        QTRY_COMPARE(model.collections().size(), 2);
        QCOMPARE(model.visibleCollections().size(), 2);
        QTRY_COMPARE(model.selectedEntry()->revision, 2);
        QCOMPARE(model.selectedEntry()->summary(), u"Agent 改写的解释"_qs);
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.at(2)));
        QVERIFY(!model.error());
        QVERIFY(!model.isLoading());
    }

    void twoCommitsInOneIntervalCauseOneRefresh()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());

        // Both commits are made before the loop's first pass.
        LoadCounter loads(model);
        QSignalSpy stats(&model, &AppModel::statsChanged);
        fixture.direct().create(TestSupport::draft(u"新词一"_qs), u"mcp"_qs);
        fixture.direct().create(TestSupport::draft(u"新词二"_qs), u"mcp"_qs);
        model.pollForExternalChanges();

        QTRY_COMPARE(model.total(), 5);
        idle(severalPasses);
        QCOMPARE(loads.count(), 1);
        QCOMPARE(stats.count(), 1);
        QCOMPARE(model.stats().entries, 5);
    }

    // In the background the loop reads nothing; once active again, one pass takes in everything.
    void inactiveApplicationReadsNothing()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());
        model.pollForExternalChanges();
        fixture.setActive(false);
        idle(100);

        LoadCounter loads(model);
        fixture.direct().create(TestSupport::draft(u"新词一"_qs), u"mcp"_qs);
        idle(severalPasses);
        fixture.direct().create(TestSupport::draft(u"新词二"_qs), u"mcp"_qs);
        idle(severalPasses);
        QCOMPARE(model.total(), 3);
        QCOMPARE(model.stats().entries, 3);
        QCOMPARE(loads.count(), 0);

        fixture.setActive(true);
        QTRY_COMPARE(model.total(), 5);
        idle(severalPasses);
        QCOMPARE(loads.count(), 1);
        QCOMPARE(model.stats().entries, 5);
    }

    void failedPollIsShownAndPollingGoesOn()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());
        idle(50);
        model.pollForExternalChanges();
        {
            SQLiteFaults::Scope failing(SQLiteFaults::Fault::Everything);
            QTRY_VERIFY(model.error().has_value());
            QCOMPARE(*model.error(), u"disk I/O error"_qs);
        }
        // A pass that began while reads failed may still be under way. The loop runs one pass at a time:
        // once a later pass has brought in a new entry, it has ended.
        fixture.direct().create(TestSupport::draft(u"新词"_qs), u"mcp"_qs);
        QTRY_COMPARE(model.total(), 4);
        model.setError(std::nullopt);
        fixture.direct().create(TestSupport::draft(u"又一个新词"_qs), u"mcp"_qs);
        QTRY_COMPARE(model.total(), 5);
        QVERIFY(!model.error());
        QVERIFY(!model.isLoading());
    }

    // Ending the loop while its reload is running must not leave the list loading for ever.
    void stoppingDuringThePollsReloadLeavesNoStuckLoading()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());
        model.pollForExternalChanges();

        bool stopped = false;
        connect(&model, &AppModel::isLoadingChanged, this, [&] {
            if (model.isLoading() && !stopped) {
                stopped = true;
                model.stopPolling();
            }
        });
        fixture.direct().create(TestSupport::draft(u"新词一"_qs), u"mcp"_qs);
        QTRY_VERIFY(stopped);
        QTRY_VERIFY(!model.isLoading());
        QCOMPARE(model.total(), 4);
        QVERIFY(model.selectedEntry().has_value());

        // The loop has ended: nothing further is picked up until polling starts again.
        fixture.direct().create(TestSupport::draft(u"新词二"_qs), u"mcp"_qs);
        idle(severalPasses);
        QCOMPARE(model.total(), 4);
        model.pollForExternalChanges();
        QTRY_COMPARE(model.total(), 5);
        QVERIFY(!model.isLoading());
    }

    // The loop may start before the library is open; it waits for the store.
    void pollingBeforeStartUpWaitsForTheStore()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 3);
        AppModel& model = fixture.model();
        model.pollForExternalChanges();
        idle(severalPasses);
        QVERIFY(!model.store());
        fixture.start();
        QCOMPARE(model.total(), 3);
        fixture.direct().create(TestSupport::draft(u"新词"_qs), u"mcp"_qs);
        QTRY_COMPARE(model.total(), 4);
    }

    // The selected entry moved to the trash elsewhere: the reload keeping the selection cannot find
    // it and selects the first row of the first page.
    void selectedEntryTrashedElsewhere()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 130);
        AppModel& model = fixture.start();
        QVERIFY(loadFrom(model, 60));
        model.select(ids.at(75));
        QTRY_COMPARE(model.selectedEntry() ? model.selectedEntry()->id : QString(), ids.at(75));
        model.pollForExternalChanges();

        fixture.direct().trash(ids.at(75), 1, u"mcp"_qs);
        QTRY_COMPARE(model.total(), 129);
        QCOMPARE(model.pageOffset(), 0);
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.first()));
        QTRY_COMPARE(model.selectedEntry() ? model.selectedEntry()->id : QString(), ids.first());
    }

    // The window's own commits leave the data version alone, so they cause no poll refresh.
    void ownChangesCauseNoPollRefresh()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());
        model.pollForExternalChanges();
        idle(100);

        LoadCounter loads(model);
        model.toggleFavorite();
        QTRY_VERIFY(!model.isSaving());
        QTRY_COMPARE(model.stats().favorites, 1);
        idle(severalPasses);
        QCOMPARE(loads.count(), 1);
    }

    void refreshLibraryReloadsKeepingTheSelection()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 10);
        AppModel& model = fixture.start();
        model.select(ids.at(4));
        QTRY_COMPARE(model.selectedEntry() ? model.selectedEntry()->id : QString(), ids.at(4));

        EntryPatch patch;
        patch.favorite = true;
        fixture.direct().update(ids.at(4), patch, 1, u"mcp"_qs);
        fixture.direct().create(TestSupport::draft(u"词新"_qs), u"mcp"_qs);
        QVERIFY(await([&](auto done) { model.refreshLibrary(done); }));
        QCOMPARE(model.stats().entries, 11);
        QCOMPARE(model.stats().favorites, 1);
        QCOMPARE(model.total(), 11);
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.at(4)));
        QTRY_VERIFY(model.selectedEntry()->favorite);
    }

    void refreshWithoutStoreDoesNothing()
    {
        ModelFixture fixture;
        AppModel& model = fixture.model();
        QSignalSpy changed(&model, &AppModel::changed);
        QVERIFY(await([&](auto done) { model.refreshLibrary(done); }));
        QVERIFY(await([&](auto done) { model.refreshMetadata(done); }));
        QCOMPARE(changed.count(), 0);
        QVERIFY(model.isLoading());
    }
};

QTEST_GUILESS_MAIN(AppPollingTest)
#include "tst_app_polling.moc"
