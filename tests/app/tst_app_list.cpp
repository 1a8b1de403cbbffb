#include "AppTestSupport.h"
#include "StatementHook.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace AppTestSupport;

namespace {

// Long enough for every debounced reload of the fixture (40 ms) to have run.
constexpr int settleMs = 250;

QString selectedEntryID(const AppModel& model)
{
    return model.selectedEntry() ? model.selectedEntry()->id : QString();
}

void makeFavorite(DictionaryStore& store, const QString& id)
{
    EntryPatch patch;
    patch.favorite = true;
    store.update(id, patch, store.entry(id).revision, u"mcp"_qs);
}

}

class AppListTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::isolate(); }

    // A reload that keeps the selection loads the page holding it and tops it up to the rows it had.
    void reloadKeepsTheWindowAroundTheSelection_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expectedRows");
        QTest::newRow("enough rows after the anchor's page") << 300 << 180;
        QTest::newRow("result ends first") << 200 << 80;
    }
    void reloadKeepsTheWindowAroundTheSelection()
    {
        QFETCH(int, count);
        QFETCH(int, expectedRows);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), count);
        AppModel& model = fixture.start();
        QVERIFY(loadMore(model));
        QVERIFY(loadMore(model));
        QCOMPARE(loadedIDs(model), ids.mid(0, 180));
        QCOMPARE(model.pageOffset(), 0);
        model.select(ids.at(149));
        QTRY_COMPARE(selectedEntryID(model), ids.at(149));

        QVERIFY(await([&](auto done) { model.refreshLibrary(done); }));
        QCOMPARE(model.pageOffset(), 120);
        QCOMPARE(loadedIDs(model), ids.mid(120, expectedRows));
        QCOMPARE(model.total(), count);
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.at(149)));
        QTRY_COMPARE(selectedEntryID(model), ids.at(149));
        QVERIFY(!model.isLoading());
    }

    // A load overtaken by a section change is dropped, whether it succeeds or fails.
    void staleLoadIsDropped()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 130);
        makeFavorite(fixture.direct(), ids.at(100));
        makeFavorite(fixture.direct(), ids.at(101));
        AppModel& model = fixture.start();
        QList<qint64> offsets;
        connect(&model, &AppModel::pageOffsetChanged, this, [&] { offsets.append(model.pageOffset()); });

        model.loadFrom(60);
        model.setSection(LibrarySection::favorites());
        QVERIFY(model.isLoading());
        QTRY_COMPARE(loadedIDs(model), (QStringList{ids.at(100), ids.at(101)}));
        idle(settleMs);
        QVERIFY(offsets.isEmpty());
        QCOMPARE(model.pageOffset(), 0);
        QCOMPARE(model.total(), 2);
        QVERIFY(!model.isLoading());
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.at(100)));
    }

    void staleFailureIsDropped()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 5);
        makeFavorite(fixture.direct(), ids.at(3));
        AppModel& model = fixture.start();

        // A search the store refuses fails the load...
        model.setSearch(QString(300, u'词'));
        QTRY_COMPARE(model.error(), std::optional<QString>(u"搜索内容不能超过 256 个字符。"_qs));
        QVERIFY(!model.isLoading());
        QCOMPARE(loadedIDs(model), ids);
        QCOMPARE(model.total(), 5);
        model.setError(std::nullopt);

        // ...but not once a newer load has started.
        model.reloadSection();
        model.setSection(LibrarySection::favorites());
        QTRY_COMPARE(loadedIDs(model), QStringList{ids.at(3)});
        idle(settleMs);
        QVERIFY(!model.error());
        QVERIFY(!model.isLoading());
    }

    void doubleAppendLoadsOnce()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 130);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());
        LoadCounter loads(model);
        bool first = false, second = false;
        model.loadMore([&first] { first = true; });
        model.loadMore([&second] { second = true; });
        QVERIFY(second);
        QVERIFY(ModelFixture::wait(first));
        QCOMPARE(loadedIDs(model), ids.mid(0, 120));
        QCOMPARE(model.pageOffset(), 0);
        QCOMPARE(loads.count(), 1);
        // Appending leaves the selection alone.
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.first()));
        QVERIFY(model.hasMore());
    }

    void previousPage_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("30 to 0") << 30 << 0;
        QTest::newRow("120 to 60") << 120 << 60;
        QTest::newRow("60 to 0") << 60 << 0;
    }
    void previousPage()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 200);
        AppModel& model = fixture.start();
        QVERIFY(loadFrom(model, from));
        QCOMPARE(model.pageOffset(), from);
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.at(from)));

        model.loadPreviousPage();
        QVERIFY(model.isLoading());
        QTRY_VERIFY(!model.isLoading());
        QCOMPARE(model.pageOffset(), to);
        QCOMPARE(loadedIDs(model), ids.mid(to, 60));
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.at(to)));
    }

    void previousPageRefusals()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 130);
        AppModel& model = fixture.start();
        LoadCounter loads(model);
        model.loadPreviousPage();
        QCOMPARE(loads.count(), 0);
        QVERIFY(!model.isLoading());

        model.loadFrom(60);
        QVERIFY(model.isLoading());
        model.loadPreviousPage();
        QTRY_VERIFY(!model.isLoading());
        idle(50);
        QCOMPARE(loads.count(), 1);
        QCOMPARE(model.pageOffset(), 60);
    }

    void hasMoreAtTheEndOfTheResult()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 180);
        AppModel& model = fixture.start();
        QVERIFY(model.hasMore());
        QVERIFY(loadFrom(model, 120));
        QCOMPARE(model.entries().size(), 60);
        QCOMPARE(model.total(), 180);
        QVERIFY(!model.hasMore());

        fixture.direct().create(TestSupport::draft(u"词z"_qs), u"mcp"_qs);
        QVERIFY(loadFrom(model, 120));
        QCOMPARE(model.entries().size(), 60);
        QCOMPARE(model.total(), 181);
        QVERIFY(model.hasMore());
    }

    // Assigning the section it already has changes nothing.
    void sameSectionChangesNothing_data()
    {
        QTest::addColumn<bool>("collection");
        QTest::newRow("all") << false;
        QTest::newRow("collection") << true;
    }
    void sameSectionChangesNothing()
    {
        QFETCH(bool, collection);
        ModelFixture fixture;
        addEntries(fixture.direct(), 20, u"e"_qs, u"文章"_qs);
        AppModel& model = fixture.start();
        const LibrarySection section =
            collection ? LibrarySection::collection(model.collections().first().id) : LibrarySection::all();
        model.setSection(section);
        model.setSearch(u"词e01"_qs);
        model.setMasteryFilter(Mastery::New);
        QTRY_COMPARE(model.total(), 10);
        QVERIFY(settle(model));
        model.setReadingMode(true);
        const QVariant record = fixture.writtenSettings().value(fixture.settingsKey());
        const std::optional<QString> selected = model.selectedID();

        LoadCounter loads(model);
        QSignalSpy changed(&model, &AppModel::changed);
        model.setSection(LibrarySection(section));
        idle(settleMs);
        QCOMPARE(loads.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(model.search(), u"词e01"_qs);
        QCOMPARE(model.masteryFilter(), std::optional<Mastery>(Mastery::New));
        QCOMPARE(model.selectedID(), selected);
        QVERIFY(model.selectedEntry().has_value());
        QVERIFY(model.isReadingMode());
        QCOMPARE(fixture.writtenSettings().value(fixture.settingsKey()), record);
    }

    // A new section clears the selection at once and ends reading mode only in review and trash.
    void sectionChangeClearsSelectionAndReadingMode_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("readingMode");
        QTest::newRow("review") << u"review"_qs << false;
        QTest::newRow("trash") << u"trash"_qs << false;
        QTest::newRow("recent") << u"recent"_qs << true;
        QTest::newRow("favorites") << u"favorites"_qs << true;
        QTest::newRow("collection") << u"collection:x"_qs << true;
    }
    void sectionChangeClearsSelectionAndReadingMode()
    {
        QFETCH(QString, key);
        QFETCH(bool, readingMode);
        ModelFixture fixture;
        addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());
        model.setReadingMode(true);

        model.setSection(LibrarySection::fromStorageKey(key));
        QCOMPARE(model.isReadingMode(), readingMode);
        QVERIFY(!model.selectedID());
        QVERIFY(!model.selectedEntry());
        QVERIFY(model.relatedEntries().isEmpty());
        QCOMPARE(fixture.savedState().section, key);
    }

    // Ratings counted in the review pane start again from 0 in every new section, review included.
    void sectionChangeResetsTheReviewCount()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());
        for (const LibrarySection& next : {LibrarySection::review(), LibrarySection::all()}) {
            QVERIFY(await([&](auto done) { model.rate(*model.selectedEntry(), 2, done); }));
            QCOMPARE(model.reviewedThisSession(), 1);
            model.setSection(next);
            QCOMPARE(model.reviewedThisSession(), 0);
            QTRY_VERIFY(model.selectedEntry().has_value());
            QTRY_VERIFY(!model.isLoading());
        }
    }

    // With a search and a filter set, a new section leaves exactly one reload, without both.
    void sectionChangeMakesOneReload()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 60);
        makeFavorite(fixture.direct(), ids.at(50));
        makeFavorite(fixture.direct(), ids.at(51));
        AppModel& model = fixture.start();
        model.setSearch(u"词e00"_qs);
        model.setMasteryFilter(Mastery::Learning);
        QTRY_COMPARE(model.total(), 0);
        QVERIFY(settle(model));

        LoadCounter loads(model);
        model.setSection(LibrarySection::favorites());
        QCOMPARE(model.search(), QString());
        QVERIFY(!model.masteryFilter());
        QVERIFY(!model.isLoading());
        QTRY_COMPARE(loads.count(), 1);
        QTRY_VERIFY(!model.isLoading());
        idle(settleMs);
        QCOMPARE(loads.count(), 1);
        QCOMPARE(loadedIDs(model), (QStringList{ids.at(50), ids.at(51)}));
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.at(50)));
    }

    // A burst of assignments within the debounce loads once, with the last values.
    void searchIsDebounced()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 120);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());
        LoadCounter loads(model);
        model.setSearch(u"词"_qs);
        model.setSearch(u"词e"_qs);
        model.setMasteryFilter(Mastery::Understood);
        model.setMasteryFilter(std::nullopt);
        model.setSearch(u"词e10"_qs);
        QVERIFY(!model.isLoading());
        QTRY_COMPARE(model.total(), 10);
        idle(settleMs);
        QCOMPARE(loads.count(), 1);

        // The values they already hold schedule nothing.
        model.setSearch(u"词e10"_qs);
        model.setMasteryFilter(std::nullopt);
        idle(settleMs);
        QCOMPARE(loads.count(), 1);
        model.setMasteryFilter(Mastery::New);
        QTRY_COMPARE(loads.count(), 2);
    }

    // A search of spaces is a search: the entry remembered for the section is not used.
    void searchOfSpacesIgnoresTheRememberedEntry()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 130);
        ReadingWorkspaceState saved;
        saved.selectedEntries.insert(u"all"_qs, ids.at(74));
        fixture.saveState(saved);
        AppModel& model = fixture.start();
        QCOMPARE(model.pageOffset(), 60);

        model.setSearch(u"   "_qs);
        QTRY_COMPARE(model.pageOffset(), 0);
        QTRY_COMPARE(model.selectedID(), std::optional<QString>(ids.first()));
        QCOMPARE(model.total(), 130);
    }

    // The first match of a search becomes the remembered entry; clearing the search goes back to it.
    void clearingTheSearchReturnsToTheLastSelection()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 130);
        AppModel& model = fixture.start();
        model.setSearch(u"词e10"_qs);
        QTRY_COMPARE(selectedEntryID(model), ids.at(100));
        QTRY_COMPARE(fixture.savedState().selectedEntries.value(u"all"_qs), ids.at(100));

        model.setSearch(QString());
        QTRY_COMPARE(model.total(), 130);
        QCOMPARE(model.pageOffset(), 60);
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.at(100)));
    }

    void emptyResultClearsTheSelection()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());
        model.setSearch(u"没有这样的词"_qs);
        QTRY_COMPARE(model.total(), 0);
        QVERIFY(model.entries().isEmpty());
        QVERIFY(!model.selectedID());
        QVERIFY(!model.selectedEntry());
        QVERIFY(model.relatedEntries().isEmpty());
        QVERIFY(!model.hasMore());
    }

    // A detail load still running for the old section never shows up in the new one.
    void sectionChangeDropsTheRunningDetailLoad()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 10);
        makeFavorite(fixture.direct(), ids.at(7));
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());
        QStringList shown;
        connect(&model, &AppModel::selectedEntryChanged, this, [&] { shown.append(selectedEntryID(model)); });

        model.select(ids.at(3));
        model.setSection(LibrarySection::favorites());
        QTRY_COMPARE(selectedEntryID(model), ids.at(7));
        idle(settleMs);
        QVERIFY(!shown.contains(ids.at(3)));
        QCOMPARE(selectedEntryID(model), ids.at(7));
    }

    // A section chosen while the first page loads wins over it.
    void sectionChosenDuringStartUpWins()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 10);
        makeFavorite(fixture.direct(), ids.at(5));
        AppModel& model = fixture.model();
        connect(&model, &AppModel::readyChanged, this, [&] { model.setSection(LibrarySection::favorites()); });
        QList<qint64> totals;
        connect(&model, &AppModel::totalChanged, this, [&] { totals.append(model.total()); });
        fixture.start();
        QTRY_COMPARE(loadedIDs(model), QStringList{ids.at(5)});
        idle(settleMs);
        QCOMPARE(totals, QList<qint64>{1});
        QVERIFY(!model.isLoading());
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.at(5)));
    }

    // A search shows its first rows while its count is still being read: meanwhile the model is still
    // loading (the count line says so instead of showing the previous total) and knows from the rows
    // whether more follow. A newer search overtakes it: its count is never applied.
    void searchShowsRowsBeforeItsCount()
    {
        TestSupport::StatementHook::install();
        ModelFixture fixture;
        // More entries than the walk for a first page may test, so that the count is read after the rows.
        const QStringList ids = addEntries(fixture.direct(), 4000);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());
        QCOMPARE(model.total(), 4000);
        QList<qint64> totals;
        connect(&model, &AppModel::totalChanged, this, [&] { totals.append(model.total()); });

        std::atomic<bool> counting{false};
        std::atomic<bool> release{false};
        const auto holdCount = [&] {
            counting = true;
            while (!release)
                QThread::msleep(1);
        };
        // "e1" (too short for the full-text index) matches e100-e199 and e1000-e1999.
        QStringList firstPage;
        for (const EntrySummary& row : fixture.direct().list(LibraryQuery::withText(u"e1"_qs, 60)).entries)
            firstPage.append(row.id);
        {
            TestSupport::StatementHook hook("SELECT COUNT(*) FROM entries_fts", holdCount);
            model.setSearch(u"e1"_qs);
            QTRY_COMPARE(loadedIDs(model), firstPage);
            QTRY_VERIFY(counting);
            QVERIFY(model.isLoading());
            QVERIFY(model.hasMore());
            QTRY_COMPARE(model.selectedID(), std::optional<QString>(firstPage.first()));

            // A newer search while the first one counts: "e0" matches e000-e099.
            model.setSearch(u"e0"_qs);
            release = true;
        }
        QTRY_VERIFY(!model.isLoading());
        QCOMPARE(model.total(), 100);
        QCOMPARE(loadedIDs(model), ids.mid(0, 60));
        QTRY_COMPARE(selectedEntryID(model), ids.at(0));
        QCOMPARE(totals, QList<qint64>{100});
    }

    // A count that fails after the search's rows were shown fails the load as any failure does: the
    // list, its total and the selection are those from before the search, never the new rows beside
    // the old total.
    void countFailingAfterTheRowsLeavesTheListAsItWas()
    {
        TestSupport::StatementHook::install();
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 4000);
        AppModel& model = fixture.start();
        QTRY_COMPARE(selectedEntryID(model), ids.at(0));
        model.select(ids.at(5));
        QTRY_COMPARE(selectedEntryID(model), ids.at(5));
        QList<qint64> totals;
        connect(&model, &AppModel::totalChanged, this, [&] { totals.append(model.total()); });

        std::atomic<bool> counting{false};
        std::atomic<bool> release{false};
        const auto failCount = [&](sqlite3_stmt* statement) {
            counting = true;
            while (!release)
                QThread::msleep(1);
            sqlite3_interrupt(sqlite3_db_handle(statement));
        };
        const QString firstMatch = fixture.direct().list(LibraryQuery::withText(u"e1"_qs, 1)).entries.first().id;
        {
            TestSupport::StatementHook hook("SELECT COUNT(*) FROM entries_fts", failCount);
            model.setSearch(u"e1"_qs);
            QTRY_VERIFY(counting);
            const auto releaseCount = qScopeGuard([&] { release = true; });
            QTRY_COMPARE(loadedIDs(model).value(0), firstMatch);
            QCOMPARE(model.selectedID(), std::optional<QString>(firstMatch));
            release = true;
            QTRY_VERIFY(model.error().has_value());
        }
        QVERIFY(!model.isLoading());
        QCOMPARE(loadedIDs(model), ids.mid(0, 60));
        QCOMPARE(model.pageOffset(), 0);
        QCOMPARE(model.total(), 4000);
        QVERIFY(model.hasMore());
        QVERIFY(totals.isEmpty());
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.at(5)));
        QTRY_COMPARE(selectedEntryID(model), ids.at(5));
    }

    // A load without a store does nothing; a debounced reload overtaken by a refresh (which raises the list
    // generation and loads the list itself) does nothing either.
    void loadWithoutStoreOrOvertakenReloadDoesNothing()
    {
        ModelFixture fixture;
        // Long enough for the refresh below to finish before the reload is due.
        fixture.environment().searchDebounceMs = 1000;
        const QStringList ids = addEntries(fixture.direct(), 3);
        AppModel& model = fixture.model();
        QVERIFY(await([&](auto done) { model.reloadSection(done); }));
        QVERIFY(model.isLoading());
        QVERIFY(model.entries().isEmpty());

        fixture.start();
        LoadCounter loads(model);
        model.setSearch(u"词e001"_qs);
        QVERIFY(await([&](auto done) { model.refreshLibrary(done); }));
        QCOMPARE(loadedIDs(model), QStringList{ids.at(1)});
        idle(1300);
        QCOMPARE(loads.count(), 1);
    }
};

QTEST_GUILESS_MAIN(AppListTest)
#include "tst_app_list.moc"
