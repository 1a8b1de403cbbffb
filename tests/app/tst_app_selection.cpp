/*
 * Tests how AppModel handles a selection: the selected id changes at once while the entry's
 * detail, its related entries and the opened-at stamp follow asynchronously. It also covers errors
 * from failed detail loads, the selection remembered per section, selections made while a
 * list-replacing load runs, and reading positions kept before and after start-up. Each test seeds
 * a store through fixture.direct(), starts the model and waits with QTRY_ macros or idle(). The
 * SQLite fault layer and the statement hook are installed once for the whole case. cleanup()
 * clears any fault a test left set, so the next test starts with working reads and writes.
 */
#include "AppTestSupport.h"
#include "SQLiteFaults.h"
#include "StatementHook.h"

#include <QTest>

using namespace AppTestSupport;

namespace {

// Extra wait after a result appears, so stale work that lands late has time to show before the
// final checks.
constexpr int settleMs = 250;

// Gives an empty string when no detail is loaded, so QTRY_COMPARE can compare the result with
// plain ids.
QString selectedEntryID(const AppModel& model)
{
    return model.selectedEntry() ? model.selectedEntry()->id : QString();
}

// Keeps the model's order, so comparisons also check the order of related entries.
QStringList idsOf(const QList<Entry>& entries)
{
    QStringList ids;
    for (const Entry& entry : entries)
        ids.append(entry.id);
    return ids;
}

}

class AppSelectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        SQLiteFaults::install();
        TestSupport::StatementHook::install();
    }
    void cleanup() { SQLiteFaults::set(SQLiteFaults::Fault::None); }

    // Of two quick selections only the second detail is applied; the first detail stays on screen
    // until then.
    void twoQuickSelections()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 10);
        AppModel& model = fixture.start();
        QTRY_COMPARE(selectedEntryID(model), ids.first());
        QStringList shown;
        // Records each detail the model shows from here on.
        connect(&model, &AppModel::selectedEntryChanged, this, [&] { shown.append(selectedEntryID(model)); });

        model.select(ids.at(3));
        model.select(ids.at(6));
        // The selected id follows the second call at once, while the detail shown is still the
        // first entry's.
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.at(6)));
        QCOMPARE(selectedEntryID(model), ids.first());
        QTRY_COMPARE(selectedEntryID(model), ids.at(6));
        idle(settleMs);
        // Exactly one detail change, to ids[6], so the detail of ids[3] is never shown.
        QCOMPARE(shown, QStringList{ids.at(6)});
        QVERIFY(!model.error());
    }

    // At most the first 30 related ids are read; missing and trashed ones are left out, in order.
    void relatedEntries()
    {
        ModelFixture fixture;
        DictionaryStore& store = fixture.direct();
        const QStringList related = addEntries(store, 35, u"r"_qs);
        EntryDraft draft = TestSupport::draft(u"主词"_qs);
        draft.relatedIDs = related;
        const Entry main = store.create(draft, u"mcp"_qs);
        QCOMPARE(main.content.relatedIDs, related);
        // Deleting r001 from both tables through another connection makes it missing altogether
        // rather than trashed.
        TestSupport::OtherConnection(fixture.library().path())
            .exec(u"DELETE FROM entries WHERE id='r001'; DELETE FROM entries_fts WHERE id='r001';"_qs);
        store.trash(u"r003"_qs, 1, u"mcp"_qs);

        AppModel& model = fixture.start();
        model.select(main.id);
        QTRY_COMPARE(selectedEntryID(model), main.id);
        // Of the first 30 related ids, the deleted one and the trashed one drop out: 30 − 2 = 28.
        // The five ids past 30 are never read.
        QStringList expected = related.mid(0, 30);
        expected.removeAll(u"r001"_qs);
        expected.removeAll(u"r003"_qs);
        QCOMPARE(expected.size(), 28);
        QCOMPARE(idsOf(model.relatedEntries()), expected);
        QVERIFY(!model.error());
    }

    // Every detail load stamps the entry opened, also for the entry already selected.
    void selectingMarksTheEntryOpened()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 5);
        TestSupport::OtherConnection agent(fixture.library().path());
        // Reads opened_at through a separate connection; empty text stands for NULL and maps to no
        // value.
        const auto openedAt = [&](const QString& id) {
            const QString text = agent.text(u"SELECT opened_at FROM entries WHERE id='"_qs + id + u"'"_qs);
            return text.isEmpty() ? std::optional<double>() : std::optional<double>(text.toDouble());
        };
        AppModel& model = fixture.start();
        QTRY_COMPARE(selectedEntryID(model), ids.first());
        QTRY_COMPARE(openedAt(ids.first()), std::optional<double>(fixture.clock().now()));
        QCOMPARE(openedAt(ids.at(2)), std::optional<double>());

        // Moving the clock 30 seconds between openings makes each stamp distinguishable.
        fixture.clock().advance(30);
        model.select(ids.at(2));
        QTRY_COMPARE(selectedEntryID(model), ids.at(2));
        QTRY_COMPARE(openedAt(ids.at(2)), std::optional<double>(fixture.clock().now()));

        fixture.clock().advance(30);
        // Selecting the entry that is already selected still loads its detail and stamps again.
        model.select(ids.at(2));
        QTRY_COMPARE(openedAt(ids.at(2)), std::optional<double>(fixture.clock().now()));
        // Opening changes neither the revision nor the stored entry.
        QCOMPARE(fixture.direct().entry(ids.at(2)).revision, 1);
        // The stamp lives only in opened_at; the entry read through the store keeps no last-opened
        // value.
        QVERIFY(!fixture.direct().entry(ids.at(2)).lastOpenedAt);
    }

    // The opened stamp is the only write of a selection. It never holds the entry back: when it cannot
    // be written the entry and its related entries are shown all the same, and nothing is reported.
    void theOpenedStampNeverHoldsTheEntryBack_data()
    {
        QTest::addColumn<bool>("lockedByAnotherProcess");
        QTest::newRow("writes fail at once") << false;
        QTest::newRow("write lock held by another process") << true;
    }

    void theOpenedStampNeverHoldsTheEntryBack()
    {
        QFETCH(bool, lockedByAnotherProcess);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        EntryDraft withRelated = TestSupport::draft(u"词z有关联"_qs);
        // A fixed id with ids[1] as its only related entry, so the related list can be checked
        // exactly.
        withRelated.id = u"x"_qs;
        withRelated.relatedIDs = {ids.at(1)};
        fixture.direct().create(withRelated, u"mcp"_qs);
        AppModel& model = fixture.start();
        QTRY_COMPARE(selectedEntryID(model), ids.first());
        // Lets the start-up detail load and its stamp finish before the writes are blocked.
        idle(settleMs);

        TestSupport::OtherConnection agent(fixture.library().path());
        std::optional<SQLiteFaults::Scope> failing;
        TestSupport::Gate stampHeld;
        std::optional<TestSupport::StatementHook> stamp;
        if (lockedByAnotherProcess) {
            // The other connection takes the write lock, so the stamp cannot write until ROLLBACK.
            agent.exec(u"BEGIN IMMEDIATE"_qs);
            // The stamp may wait out the busy time-out; here it waits, however long, until the entry is
            // shown.
            stamp.emplace("UPDATE entries SET opened_at", [&stampHeld] { stampHeld.wait(); });
        } else {
            // Makes every write fail at once for as long as the scope is held.
            failing.emplace(SQLiteFaults::Fault::Writes);
        }
        model.select(u"x"_qs);
        QTRY_COMPARE(selectedEntryID(model), u"x"_qs);
        // The related entries are shown while the stamp is still failing or held back.
        QCOMPARE(idsOf(model.relatedEntries()), QStringList{ids.at(1)});
        if (stamp) {
            QTRY_VERIFY(stamp->fired());
            // The hook is released only after the entry is shown, which proves that showing it did
            // not wait for the stamp.
            stampHeld.open();
        }
        idle(settleMs);
        QVERIFY(!model.error());
        // Ending the fault and, below, releasing the lock restore writes, so the next opening can
        // stamp.
        failing.reset();
        if (lockedByAnotherProcess)
            agent.exec(u"ROLLBACK"_qs);

        // The next opening stamps again.
        model.select(u"x"_qs);
        QTRY_VERIFY(!agent.text(u"SELECT opened_at FROM entries WHERE id='x'"_qs).isEmpty());
        QVERIFY(!model.error());
    }

    // A detail that cannot be read is reported while it is the current selection, and only then.
    void failedDetailLoad()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 5);
        AppModel& model = fixture.start();
        QTRY_COMPARE(selectedEntryID(model), ids.first());

        model.select(u"missing"_qs);
        // The error names the missing id, the selected id stays on it, and the detail shown is
        // still the previous entry's.
        QTRY_COMPARE(model.error(), std::optional<QString>(u"找不到词条：missing"_qs));
        QCOMPARE(model.selectedID(), std::optional<QString>(u"missing"_qs));
        QCOMPARE(selectedEntryID(model), ids.first());
        model.setError(std::nullopt);

        model.select(u"missing"_qs);
        // A second selection made before the failure comes back makes that failure stale, so it is
        // not reported.
        model.select(ids.at(2));
        QTRY_COMPARE(selectedEntryID(model), ids.at(2));
        idle(settleMs);
        QVERIFY(!model.error());

        model.select(u"missing"_qs);
        // A section change supersedes the pending failure in the same way.
        model.setSection(LibrarySection::recent());
        QTRY_VERIFY(model.selectedEntry().has_value());
        idle(settleMs);
        QVERIFY(!model.error());
    }

    // The selection is remembered per section; in a collection it also stamps the collection read.
    void selectionIsRememberedPerSection()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 4, u"e"_qs, u"文章"_qs);
        AppModel& model = fixture.start();
        const QString collectionID = model.collections().first().id;
        QTRY_COMPARE(selectedEntryID(model), ids.first());

        // Moving the clock makes the collection's read stamp distinct from the start-up time.
        fixture.clock().advance(10);
        model.setSection(LibrarySection::collection(collectionID));
        QTRY_COMPARE(selectedEntryID(model), ids.first());
        model.select(ids.at(2));
        QTRY_COMPARE(selectedEntryID(model), ids.at(2));

        const ReadingWorkspaceState state = fixture.savedState();
        QCOMPARE(state.section, u"collection:"_qs + collectionID);
        // The all section still remembers ids.first(), while the collection remembers ids.at(2).
        QCOMPARE(state.selectedEntries.value(u"all"_qs), ids.first());
        QCOMPARE(state.selectedEntries.value(u"collection:"_qs + collectionID), ids.at(2));
        QCOMPARE(state.lastRead.value(collectionID), fixture.clock().now());
    }

    void selectionDuringAReplacingLoad_data()
    {
        QTest::addColumn<QString>("load");
        QTest::addColumn<bool>("selectLoaded");
        QTest::newRow("refresh") << u"refresh"_qs << true;
        QTest::newRow("poll pass") << u"poll"_qs << true;
        QTest::newRow("a change's reload") << u"change"_qs << true;
        QTest::newRow("refresh, entry not among the rows") << u"refresh"_qs << false;
    }

    // A selection the user makes while a load that replaces the list is under way stays when the load
    // applies, if its entry is among the loaded rows; otherwise the load's own selection holds.
    void selectionDuringAReplacingLoad()
    {
        QFETCH(QString, load);
        QFETCH(bool, selectLoaded);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 5);
        // This entry is trashed at once, so it is never among the rows a load brings.
        const QStringList trashed = addEntries(fixture.direct(), 1, u"t"_qs);
        fixture.direct().trash(trashed.first(), 1, u"mcp"_qs);
        AppModel& model = fixture.start();
        model.select(ids.at(1));
        QTRY_COMPARE(selectedEntryID(model), ids.at(1));
        QTRY_VERIFY(!model.isLoading());

        // The user's click, right after the load has started (its result cannot arrive before the
        // event loop runs again).
        const QString chosen = selectLoaded ? ids.at(3) : trashed.first();
        // started counts the changes into loading, and the first of them triggers the click.
        // applied counts the changes out of loading after that.
        int started = 0;
        int applied = 0;
        connect(&model, &AppModel::isLoadingChanged, this, [&] {
            if (model.isLoading() && started++ == 0)
                model.select(chosen);
            else if (!model.isLoading() && started > 0)
                ++applied;
        });
        // The three kinds of load that replace the list: a refresh, a poll pass after an outside
        // update, and the reload after the model's own change.
        if (load == u"refresh") {
            model.refreshLibrary();
        } else if (load == u"poll") {
            EntryPatch patch;
            patch.summary = u"Agent 改写的解释"_qs;
            fixture.direct().update(ids.at(4), patch, 1, u"mcp"_qs);
            model.pollForExternalChanges();
        } else {
            model.toggleFavorite();
        }
        QTRY_VERIFY(applied > 0);
        // A listed choice survives the load; the trashed choice gives way to the selection the
        // load keeps, ids.at(1).
        const QString expected = selectLoaded ? chosen : ids.at(1);
        QCOMPARE(model.selectedID(), std::optional<QString>(expected));
        QTRY_COMPARE(selectedEntryID(model), expected);
        idle(settleMs);
        QCOMPARE(model.selectedID(), std::optional<QString>(expected));
        QCOMPARE(selectedEntryID(model), expected);
        QVERIFY(!model.error());
    }

    void selectingWithoutStoreOnlySelects()
    {
        ModelFixture fixture;
        AppModel& model = fixture.model();
        model.select(u"x"_qs);
        // Without a store, select records the id and nothing more: no detail is loaded and no
        // error is reported.
        QCOMPARE(model.selectedID(), std::optional<QString>(u"x"_qs));
        idle(100);
        QVERIFY(!model.selectedEntry());
        QVERIFY(!model.error());
    }

    // Before start-up has read the library identifier, positions are kept in memory only.
    void readingPositions()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        AppModel& model = fixture.model();

        // A position never recorded reads back as offset 0, both sections collapsed, stamped with
        // the clock's current time.
        const ReadingPosition fresh = model.readingPosition(ids.at(0), u"all"_qs);
        QCOMPARE(fresh.offset, 0.0);
        QVERIFY(!fresh.technicalExpanded);
        QVERIFY(!fresh.sourceExpanded);
        QCOMPARE(fresh.updatedAt, fixture.clock().now());

        const ReadingPosition early(120, true, false, fixture.clock().now());
        model.recordReadingPosition(early, ids.at(0), u"all"_qs);
        QCOMPARE(model.readingPosition(ids.at(0), u"all"_qs), early);
        QCOMPARE(model.readingPosition(ids.at(0), u"favorites"_qs).offset, 0.0);
        // Before start-up nothing is written to settings.
        QVERIFY(fixture.settings().allKeys().isEmpty());

        fixture.start();
        fixture.clock().advance(5);
        // The negative offset reads back as 0, while the saved state keeps −3 as recorded.
        const ReadingPosition later(-3, false, true, fixture.clock().now());
        model.recordReadingPosition(later, ids.at(1), u"favorites"_qs);
        QCOMPARE(model.readingPosition(ids.at(1), u"favorites"_qs).offset, 0.0);
        QVERIFY(model.readingPosition(ids.at(1), u"favorites"_qs).sourceExpanded);
        // Positions are kept per section, so the same entry in the all section still reads as
        // fresh.
        QCOMPARE(model.readingPosition(ids.at(1), u"all"_qs).offset, 0.0);
        const ReadingWorkspaceState saved = fixture.savedState();
        QCOMPARE(saved.positions.value(u"favorites"_qs).value(ids.at(1)), later);
        // The start-up replaced the memory with the library's record.
        QVERIFY(!saved.positions.value(u"all"_qs).contains(ids.at(0)));
    }
};

QTEST_GUILESS_MAIN(AppSelectionTest)
#include "tst_app_selection.moc"
