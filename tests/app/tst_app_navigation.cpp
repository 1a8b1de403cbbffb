// Moving through entries: previous and next in list and collection order across page boundaries,
// when they are available, related entries, the search request and the reading-mode switch.
#include "AppTestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace AppTestSupport;

namespace {

// Returns waitUntil's result, so callers wrap it in QVERIFY and the test fails when the model
// never stops loading.
bool loaded(AppModel& model)
{
    return ModelFixture::waitUntil([&] { return !model.isLoading(); });
}

// Every id the model selects, in order.
class SelectionLog {
public:
    // Appends only when a selection exists, so clearing the selection adds no empty entry to the
    // log.
    SelectionLog(AppModel& model)
    {
        // m_context is the receiver, so the connection ends with this log. A log made partway
        // through a test records only selections made after that point, and stops when it goes out
        // of scope while the model lives on.
        QObject::connect(&model, &AppModel::selectedIDChanged, &m_context, [this, &model] {
            if (model.selectedID())
                m_ids.append(*model.selectedID());
        });
    }
    const QStringList& ids() const { return m_ids; }

private:
    QObject m_context;
    QStringList m_ids;
};

// A library of `count` entries; with a collection title they also form a collection, which is then
// the open section.
struct Library {
    // Owns the store and the model that start() returns; the reference stays valid only while this
    // Library lives.
    ModelFixture fixture;
    // Entry ids in creation order; ids[n] is the n-th row of the unfiltered list.
    QStringList ids;
    // Set only when start() was given a collection title.
    std::optional<QString> collectionID;

    // Seeds the entries before the model starts, so the first load sees all of them. QTest::qFail
    // records a failure but does not return, so start() still hands back the model after a
    // failure.
    AppModel& start(int count, const std::optional<QString>& collectionTitle = std::nullopt)
    {
        ids = addEntries(fixture.direct(), count, QStringLiteral("e"), collectionTitle);
        AppModel& model = fixture.start();
        if (!settledOn(model, ids[0]))
            QTest::qFail("the first entry was never selected", __FILE__, __LINE__);
        if (collectionTitle) {
            // Takes the store's first collection as the one just created.
            collectionID = fixture.direct().collections(false).first().id;
            // Switching section reloads the list, so the selection has to settle on ids[0] a
            // second time.
            model.setSection(LibrarySection::collection(*collectionID));
            if (!settledOn(model, ids[0]))
                QTest::qFail("the collection's first entry was never selected", __FILE__, __LINE__);
        }
        return model;
    }
};

}

class AppNavigation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    // Next at the last loaded row appends the next page and then selects the row after it; nothing is
    // available while the page loads.
    void nextAtLastLoadedRowAppends()
    {
        Library library;
        // With 130 entries the first page holds 60 rows and more remain to load, so row 59 is the
        // last loaded row but not the last row of the result.
        AppModel& model = library.start(130);
        const QStringList& ids = library.ids;
        QCOMPARE(model.entries().size(), 60);
        model.select(ids[59]);
        QVERIFY(settledOn(model, ids[59]));
        QVERIFY(model.canSelectNext());

        // Row 59 has no loaded successor, so next starts a load, and both directions read as
        // unavailable until that load ends.
        model.selectNext();
        QVERIFY(model.isLoading());
        QVERIFY(!model.canSelectNext());
        QVERIFY(!model.canSelectPrevious());
        QVERIFY(settledOn(model, ids[60]));
        // The page is appended, not swapped in: 60 + 60 = 120 rows are loaded, and the window
        // offset stays 0.
        QCOMPARE(loadedIDs(model), ids.mid(0, 120));
        QCOMPARE(model.pageOffset(), 0);
    }

    void nextFollowUpSkippedAfterChange_data()
    {
        // Chooses which change interrupts the pending next: false makes a user selection, true
        // changes the search.
        QTest::addColumn<bool>("reload");
        QTest::newRow("user selected another entry") << false;
        QTest::newRow("list reloaded") << true;
    }

    // When the selection or the list changed while the next page loaded, next selects nothing more.
    void nextFollowUpSkippedAfterChange()
    {
        QFETCH(bool, reload);
        Library library;
        AppModel& model = library.start(130);
        const QStringList& ids = library.ids;
        model.select(ids[59]);
        QVERIFY(settledOn(model, ids[59]));

        // Made after settling on ids[59], so it sees only selections caused from selectNext
        // onward.
        SelectionLog log(model);
        model.selectNext();
        // Changing the search reloads the list; the test expects that reload to settle on
        // ids[100].
        if (reload)
            model.setSearch(QStringLiteral("词e1"));
        else
            model.select(ids[10]);
        const QString expected = reload ? ids[100] : ids[10];
        QVERIFY(settledOn(model, expected));
        // Gives the next page that is still loading time to finish, so a late follow-up selection
        // would show up in the log.
        idle(100);
        QVERIFY(!log.ids().contains(ids[60]));
        QCOMPARE(model.selectedID(), expected);
        // The appended page still lands (120 rows); only its follow-up selection is dropped.
        if (!reload)
            QCOMPARE(model.entries().size(), 120);
    }

    // Previous at the first row of the window at offset 120 loads rows 60 to 119 and selects row 119;
    // at offset 0 it does nothing.
    void previousAcrossPageBoundary()
    {
        Library library;
        // With 200 entries, a window at offset 120 holds rows 120 to 179 and has earlier rows
        // before it.
        AppModel& model = library.start(200);
        const QStringList& ids = library.ids;
        QVERIFY(loadFrom(model, 120));
        QVERIFY(settledOn(model, ids[120]));
        QCOMPARE(model.pageOffset(), 120);
        QVERIFY(model.canSelectPrevious());

        // Row 120 is the window's first row, so previous loads the window before it: 120 − 60 =
        // 60, rows 60 to 119. Those rows replace the current ones, as the next checks show.
        model.selectPrevious();
        QVERIFY(model.isLoading());
        QVERIFY(ModelFixture::waitUntil([&] { return model.pageOffset() == 60; }));
        QVERIFY(settledOn(model, ids[119]));
        QCOMPARE(loadedIDs(model), ids.mid(60, 60));
        // In list navigation the model reports no position here; the collection test below gets
        // one.
        QVERIFY(!model.currentPosition());

        QVERIFY(loadFrom(model, 0));
        QVERIFY(settledOn(model, ids[0]));
        QVERIFY(!model.canSelectPrevious());
        // Counts loads started from this point. Previous at row 0 of offset 0 must start none and
        // keep ids[0].
        LoadCounter loads(model);
        model.selectPrevious();
        idle(50);
        QCOMPARE(loads.count(), 0);
        QCOMPARE(model.selectedID(), ids[0]);
    }

    // When the list is reloaded while the earlier window loads, previous selects nothing more.
    void previousFollowUpSkippedAfterReload()
    {
        Library library;
        AppModel& model = library.start(200);
        const QStringList& ids = library.ids;
        QVERIFY(loadFrom(model, 120));
        QVERIFY(settledOn(model, ids[120]));

        SelectionLog log(model);
        model.selectPrevious();
        // The search is set before the earlier window can arrive; the test expects its result to
        // settle on ids[50].
        model.setSearch(QStringLiteral("词e05"));
        QVERIFY(settledOn(model, ids[50]));
        idle(100);
        // Only ids[50] is logged, so ids[119], the selection previous would make, never appears.
        QCOMPARE(log.ids(), QStringList{ids[50]});
        // The window load that was superseded is not applied, so the offset stays 0.
        QCOMPARE(model.pageOffset(), 0);
    }

    void availability_data()
    {
        // Names the branch that availability() takes; the two bool columns are the expected
        // previous and next availability.
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("list: middle row") << QStringLiteral("listMiddle") << true << true;
        QTest::newRow("list: first row at offset 0") << QStringLiteral("listFirst") << false << true;
        QTest::newRow("list: first row at offset 60") << QStringLiteral("listFirstLater") << true << true;
        QTest::newRow("list: last loaded row, more to load") << QStringLiteral("listLastLoaded") << true << true;
        QTest::newRow("list: last row of the result") << QStringLiteral("listEnd") << true << false;
        QTest::newRow("list: selection not listed") << QStringLiteral("notListed") << false << false;
        QTest::newRow("no selection") << QStringLiteral("none") << false << false;
        QTest::newRow("while a load runs") << QStringLiteral("loading") << false << false;
        QTest::newRow("collection: last entry, list has more") << QStringLiteral("collectionLast") << true << false;
        QTest::newRow("collection: first entry, window at 60") << QStringLiteral("collectionFirst") << false << true;
        QTest::newRow("collection: search of spaces") << QStringLiteral("collectionSpaces") << true << false;
        QTest::newRow("collection: search makes it a list") << QStringLiteral("collectionSearch") << false << false;
        QTest::newRow("collection: filter makes it a list") << QStringLiteral("collectionFilter") << false << false;
    }

    // Whether previous and next are available, in list and in collection navigation.
    void availability()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        // The scenario prefix decides whether the entries also form the open collection.
        const bool inCollection = scenario.startsWith(u"collection");
        Library library;
        // 70 entries give a first page of 60 with more to load. For "listEnd", 30 entries fit in
        // one page, so ids[29] is the last row of the result.
        AppModel& model = library.start(scenario == u"listEnd" ? 30 : 70,
                                        inCollection ? std::optional(QStringLiteral("长文")) : std::nullopt);
        const QStringList& ids = library.ids;
        QVERIFY(settledOn(model, ids[0]));

        if (scenario == u"listMiddle") {
            model.select(ids[5]);
        } else if (scenario == u"listFirstLater") {
            // Moves the window to offset 60; its first row has earlier rows before it, so previous
            // is available.
            QVERIFY(loadFrom(model, 60));
        } else if (scenario == u"listLastLoaded") {
            model.select(ids[59]);
        } else if (scenario == u"listEnd") {
            model.select(ids[29]);
        } else if (scenario == u"notListed") {
            // ids[65] lies beyond the 60 loaded rows, so the selection is not listed.
            model.select(ids[65]);
        } else if (scenario == u"none") {
            // The favourites section is empty in this library, so nothing is selected.
            model.setSection(LibrarySection::favorites());
        } else if (scenario == u"collectionLast") {
            // hasMore is true because the list has unloaded rows, yet ids[69] is the collection's
            // last entry, so next is unavailable.
            model.select(ids[69]);
            QVERIFY(model.hasMore());
        } else if (scenario == u"collectionFirst") {
            QVERIFY(loadFrom(model, 60));
            QVERIFY(settledOn(model, ids[60]));
            // ids[0] is outside the loaded window at 60, but in collection order it is the first
            // entry, so only next is available.
            model.select(ids[0]);
            QCOMPARE(model.pageOffset(), 60);
        } else if (scenario == u"collectionSpaces") {
            LoadCounter loads(model);
            // A search of only spaces still counts as one load. The expected values match
            // collection navigation: previous is available at ids[69] and next is not.
            model.setSearch(QStringLiteral("  "));
            QVERIFY(ModelFixture::waitUntil([&] { return loads.count() == 1 && !model.isLoading(); }));
            model.select(ids[69]);
        } else if (scenario == u"collectionSearch") {
            model.setSearch(QStringLiteral("词e06"));
            // The test expects this search to yield 10 rows; from here on, list rules apply
            // instead of collection order.
            QVERIFY(ModelFixture::waitUntil([&] { return !model.isLoading() && model.total() == 10; }));
            model.select(ids[0]);
        } else if (scenario == u"collectionFilter") {
            LoadCounter loads(model);
            // A mastery filter, like a search, makes the test expect list navigation.
            model.setMasteryFilter(Mastery::New);
            QVERIFY(ModelFixture::waitUntil([&] { return loads.count() == 1 && !model.isLoading(); }));
            model.select(ids[69]);
        }
        // Every scenario has to settle before the checks, so "loading" is the only case in which a
        // load is running.
        QVERIFY(loaded(model));
        if (scenario == u"loading")
            model.reloadKeepingSelection();
        QCOMPARE(model.canSelectPrevious(), previous);
        QCOMPARE(model.canSelectNext(), next);
        // Waits for that reload to end, so no load is still running when the test finishes.
        QVERIFY(loaded(model));
    }

    // In collection navigation, next and previous reach entries beyond the loaded rows: the entry is
    // selected at once and the page that holds it is loaded.
    void collectionNavigationBeyondLoadedRows()
    {
        Library library;
        // 70 entries in one collection; the first page loads 60 of them, so ids[60] is not loaded
        // yet.
        AppModel& model = library.start(70, QStringLiteral("长文"));
        const QStringList& ids = library.ids;
        QCOMPARE(model.entries().size(), 60);
        model.select(ids[59]);
        QVERIFY(settledOn(model, ids[59]));
        QCOMPARE(model.currentPosition(), 59);

        // Unlike list navigation, next selects ids[60] at once and then loads the page that holds
        // it, as the next two checks show.
        model.selectNext();
        QCOMPARE(model.selectedID(), ids[60]);
        QVERIFY(model.isLoading());
        QVERIFY(settledOn(model, ids[60]));
        // The appended page brings the loaded rows to all 70 ids.
        QCOMPARE(loadedIDs(model), ids);
        QCOMPARE(model.currentPosition(), 60);

        QVERIFY(loadFrom(model, 60));
        QVERIFY(settledOn(model, ids[60]));
        QCOMPARE(model.pageOffset(), 60);
        // Previous from the window at 60 selects ids[59] at once, then loads a window at offset 0
        // that contains it.
        model.selectPrevious();
        QCOMPARE(model.selectedID(), ids[59]);
        QVERIFY(model.isLoading());
        QVERIFY(settledOn(model, ids[59]));
        QCOMPARE(model.pageOffset(), 0);
        QVERIFY(loadedIDs(model).contains(ids[59]));

        // At the collection's last entry next stays unavailable.
        model.select(ids[69]);
        QVERIFY(settledOn(model, ids[69]));
        QVERIFY(!model.canSelectNext());
    }

    void navigateToRelated_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("in the open collection, not loaded") << QStringLiteral("collection");
        QTest::newRow("a loaded row") << QStringLiteral("loaded");
        QTest::newRow("elsewhere: switches to all") << QStringLiteral("elsewhere");
        QTest::newRow("all with a search that excludes it") << QStringLiteral("searched");
    }

    void navigateToRelated()
    {
        QFETCH(QString, scenario);
        Library library;
        // Only the "collection" scenario opens a collection, and in it the default target ids[65]
        // is beyond the loaded rows.
        AppModel& model = library.start(70, scenario == u"collection" ? std::optional(QStringLiteral("长文"))
                                                                      : std::nullopt);
        const QStringList& ids = library.ids;
        // ids[65] is not among the first 60 loaded rows; "loaded" replaces it with ids[5], which
        // is.
        QString target = ids[65];
        if (scenario == u"loaded") {
            target = ids[5];
        } else if (scenario == u"elsewhere") {
            EntryPatch favourite;
            favourite.favorite = true;
            // Makes ids[3] the only favourite, so the favourites section holds it and not the
            // target.
            fixtureUpdate(library, ids[3], favourite);
            model.setSection(LibrarySection::favorites());
            QVERIFY(settledOn(model, ids[3]));
            LoadCounter loads(model);
            model.setSearch(QStringLiteral("词"));
            model.setMasteryFilter(Mastery::New);
            // The search and the filter together are expected to cause a single load.
            QVERIFY(ModelFixture::waitUntil([&] { return loads.count() == 1; }));
            QVERIFY(settledOn(model, ids[3]));
        } else if (scenario == u"searched") {
            model.setSearch(QStringLiteral("词e00"));
            // The test expects this search to leave 10 rows in the all section, without the
            // target.
            QVERIFY(ModelFixture::waitUntil([&] { return !model.isLoading() && model.total() == 10; }));
        }
        const LibrarySection before = model.section();
        // Only these scenarios leave the current list state; the other two are checked for an
        // instant selection with the section unchanged.
        const bool switches = scenario == u"elsewhere" || scenario == u"searched";

        LoadCounter loads(model);
        model.navigateToRelated(target);
        if (!switches) {
            QCOMPARE(model.selectedID(), target);
            QCOMPARE(model.section(), before);
        }
        QVERIFY(settledOn(model, target));
        idle(100);
        QCOMPARE(model.selectedID(), target);
        // Switching is expected to cause exactly one load, and staying none, even when the target
        // in the collection is not loaded.
        QCOMPARE(loads.count(), switches ? 1 : 0);
        if (scenario == u"elsewhere") {
            // "elsewhere" lands in all with the search and filter cleared, so all 70 entries
            // count.
            QCOMPARE(model.section(), LibrarySection::all());
            QCOMPARE(model.search(), QString());
            QVERIFY(!model.masteryFilter());
            QCOMPARE(model.total(), 70);
        } else if (scenario == u"searched") {
            QCOMPARE(model.section(), LibrarySection::all());
            // The search is kept, so the target is selected even though it is not among the loaded
            // rows.
            QCOMPARE(model.search(), QStringLiteral("词e00"));
            QVERIFY(!loadedIDs(model).contains(target));
        }
        QVERIFY(!model.error());
    }

    // Reading mode ends at once; the search field is asked for focus once, on the next turn.
    void searchEntries()
    {
        Library library;
        AppModel& model = library.start(3);
        model.setReadingMode(true);
        QSignalSpy focus(&model, &AppModel::focusSearchChanged);
        // Reading mode ends synchronously. The focus request is a counter that changes, with its
        // signal, only after the event loop turns.
        model.searchEntries();
        QVERIFY(!model.isReadingMode());
        QCOMPARE(model.focusSearch(), 0);
        QCOMPARE(focus.count(), 0);
        // One turn of the event loop delivers the deferred request, and the counter becomes 1.
        QCoreApplication::processEvents();
        QCOMPARE(model.focusSearch(), 1);
        // Waiting longer shows that the field was asked for focus only once.
        idle(50);
        QCOMPARE(focus.count(), 1);
        QCOMPARE(model.focusSearch(), 1);
    }

    void canToggleReadingMode_data()
    {
        QTest::addColumn<QString>("scenario");
        // With reading mode on, the rows expect toggling to be allowed even with no selection or a
        // trashed entry, so the mode can always be left.
        QTest::addColumn<bool>("readingMode");
        QTest::addColumn<bool>("expected");
        QTest::newRow("live entry selected") << QStringLiteral("live") << false << true;
        QTest::newRow("no selection") << QStringLiteral("none") << false << false;
        QTest::newRow("trashed entry selected") << QStringLiteral("trashed") << false << false;
        QTest::newRow("review section") << QStringLiteral("review") << false << false;
        QTest::newRow("reading mode on, no selection") << QStringLiteral("none") << true << true;
        QTest::newRow("reading mode on, trashed entry") << QStringLiteral("trashed") << true << true;
    }

    void canToggleReadingMode()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, readingMode);
        QFETCH(bool, expected);
        Library library;
        AppModel& model = library.start(3);
        const QStringList& ids = library.ids;
        if (scenario == u"none") {
            model.setSection(LibrarySection::favorites());
            // The favourites section is empty here, so total reaches 0 and nothing is selected.
            QVERIFY(ModelFixture::waitUntil([&] { return !model.isLoading() && model.total() == 0; }));
        } else if (scenario == u"trashed") {
            // Trashes ids[1] at revision 1 directly in the store, then opens the trash section,
            // where it is the only entry.
            library.fixture.direct().trash(ids[1], 1, QStringLiteral("mcp"));
            model.setSection(LibrarySection::trash());
            QVERIFY(settledOn(model, ids[1]));
        } else if (scenario == u"review") {
            model.setSection(LibrarySection::review());
            QVERIFY(settledOn(model, ids[0]));
        }
        model.setReadingMode(readingMode);
        // Every scenario except "none" has a selected entry, so the result depends on that entry's
        // state and not on whether one exists.
        QVERIFY(scenario == u"none" || model.selectedEntry());
        QCOMPARE(model.canToggleReadingMode(), expected);
    }

private:
    // Reads the entry first so that its current revision goes along with the patch.
    static void fixtureUpdate(Library& library, const QString& id, const EntryPatch& patch)
    {
        const Entry entry = library.fixture.direct().entry(id);
        library.fixture.direct().update(id, patch, entry.revision, QStringLiteral("mcp"));
    }
};

QTEST_GUILESS_MAIN(AppNavigation)
#include "tst_app_navigation.moc"
