// Trash, restore and emptying the trash through the model: toasts, the selection each leaves behind,
// and failures that change nothing.
#include "AppTestSupport.h"

#include <QTest>

using namespace AppTestSupport;

namespace {

const QString trashedToast = QStringLiteral("已移入废纸篓，可随时恢复");
const QString restoredToast = QStringLiteral("词条已恢复");

// Polls until the model is neither loading nor saving and has no selected ID or entry. It returns
// false if `waitUntil` gives up, which is why every caller wraps it in QVERIFY. All four
// conditions are needed because the selection can clear before a reload has finished.
bool settledEmpty(AppModel& model)
{
    return ModelFixture::waitUntil([&] {
        return !model.isLoading() && !model.isSaving() && !model.selectedID() && !model.selectedEntry();
    });
}

// Records what the model shows at the moment `isSaving` is cleared.
struct SavingEnd {
    // Set from the handler only, so a test can tell a real snapshot from these defaults.
    bool seen = false;
    std::optional<QString> toast;
    std::optional<QString> selectedID;
    QStringList loaded;
    // Both start true, so a check for `!loading` or `!working` passes only if the handler really
    // ran and saw false.
    bool loading = true;
    bool working = true;
};

// The connection is owned by `context` and ends with it. `model` and `end` are captured by
// reference, so both must outlive `context`. Each time saving finishes, the snapshot is
// overwritten, so it holds the state at the end of the last save.
void watchSavingEnd(AppModel& model, QObject* context, SavingEnd& end)
{
    QObject::connect(&model, &AppModel::isSavingChanged, context, [&model, &end] {
        // A rising edge means a save is starting, which is not what this records.
        if (model.isSaving())
            return;
        end.seen = true;
        end.toast = model.toast();
        end.selectedID = model.selectedID();
        // The list is taken at this moment, which shows whether the reload had already finished
        // before saving was cleared.
        end.loaded = loadedIDs(model);
        end.loading = model.isLoading();
        end.working = model.isWorking(AppModel::Work::EmptyingTrash);
    });
}

}

class AppTrash : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void trashWithoutSelectionDoesNothing()
    {
        // A favorites section with no favorites loads an empty list, so nothing is selected when
        // the trash and restore calls run.
        ModelFixture fixture;
        addEntries(fixture.direct(), 2);
        AppModel& model = fixture.start();
        model.setSection(LibrarySection::favorites());
        QVERIFY(settledEmpty(model));
        int savingChanges = 0;
        // Owns the connection below, so the lambda stops firing when the test returns and
        // `savingChanges` goes out of scope.
        QObject context;
        connect(&model, &AppModel::isSavingChanged, &context, [&savingChanges] { ++savingChanges; });
        model.trashSelected();
        model.restoreSelected();
        // Gives any queued work time to run, so a late saving change or toast would still be
        // caught.
        idle(50);
        QCOMPARE(savingChanges, 0);
        QVERIFY(!model.toast());
        QCOMPARE(fixture.direct().stats().trash, 0);
    }

    void trashSelected_data()
    {
        QTest::addColumn<int>("count");
        // With three entries, the other rows remain after the trash; with one, the list becomes
        // empty.
        QTest::newRow("others remain") << 3;
        QTest::newRow("last entry") << 1;
    }

    // Trashing the selected entry in `all`: the toast, the entry leaves the list, and the first row of
    // the reloaded list is selected (none when the list is empty).
    void trashSelected()
    {
        QFETCH(int, count);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), count);
        AppModel& model = fixture.start();
        // The first row is selected after start. Choosing the last entry as the victim means the
        // new selection comes from reloading the list, not from the row that was already there.
        QVERIFY(settledOn(model, ids[0]));
        const QString victim = ids.last();
        model.select(victim);
        QVERIFY(settledOn(model, victim));

        ToastLog toasts(model);
        model.trashSelected();
        // QTRY_COMPARE polls until the toast log matches or the default timeout ends.
        QTRY_COMPARE(toasts.texts(), QStringList{trashedToast});
        // The store marks the entry with `deletedAt` instead of removing it, and that is what the
        // restore tests rely on.
        QVERIFY(fixture.direct().entry(victim).deletedAt);
        QVERIFY(!loadedIDs(model).contains(victim));
        QCOMPARE(model.stats().trash, 1);
        // With count 3, the victim was ids[2], so ids[0] is reselected. With count 1, the victim
        // was ids[0] and no row is left.
        if (count > 1)
            QVERIFY(settledOn(model, ids[0]));
        else
            QVERIFY(settledEmpty(model));
        QVERIFY(!model.error());
    }

    void restoreFromTrashSection_data()
    {
        QTest::addColumn<int>("trashed");
        QTest::newRow("another trashed entry remains") << 2;
        QTest::newRow("trash becomes empty") << 1;
    }

    // Restoring in the trash section: the toast, the entry leaves the trash list, and the first
    // remaining trashed entry is selected, or nothing.
    void restoreFromTrashSection()
    {
        QFETCH(int, trashed);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        // Only the first `trashed` IDs are trashed. ids[2] always stays live, so the trash list
        // holds ids[0] and, with 2, ids[1].
        for (int i = 0; i < trashed; ++i)
            fixture.direct().trash(ids[i], 1, QStringLiteral("mcp"));
        AppModel& model = fixture.start();
        model.setSection(LibrarySection::trash());
        // Entering the trash section selects its first row, ids[0], which is a trashed entry as
        // the next line checks.
        QVERIFY(settledOn(model, ids[0]));
        QVERIFY(model.selectedEntry()->deletedAt);

        // The snapshot at the end of the save shows the trash list already reloaded without ids[0]
        // by the time saving is cleared.
        SavingEnd end;
        QObject context;
        watchSavingEnd(model, &context, end);
        ToastLog toasts(model);
        model.restoreSelected();
        QTRY_COMPARE(toasts.texts(), QStringList{restoredToast});
        QVERIFY(end.seen);
        QVERIFY(!end.loading);
        QVERIFY(!end.loaded.contains(ids[0]));
        QVERIFY(!fixture.direct().entry(ids[0]).deletedAt);
        // Restoring does not move the user to the restored entry's section.
        QCOMPARE(model.section(), LibrarySection::trash());
        // With two trashed entries, ids[1] is the only one left in the trash and becomes the
        // selection.
        if (trashed > 1)
            QVERIFY(settledOn(model, ids[1]));
        else
            QVERIFY(settledEmpty(model));
        QVERIFY(!model.error());
    }

    // A restore the store refuses (the title is now used by a live entry) shows the reason and no toast.
    void refusedRestoreShowsReason()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 2);
        fixture.direct().trash(ids[0], 1, QStringLiteral("mcp"));
        // Creating this live entry after ids[0] was trashed is what makes the restore fail. The
        // error is then expected to name this same title.
        fixture.direct().create(TestSupport::draft(QStringLiteral("词e000")), QStringLiteral("mcp"));
        AppModel& model = fixture.start();
        model.setSection(LibrarySection::trash());
        QVERIFY(settledOn(model, ids[0]));

        model.restoreSelected();
        // Waits for both the error and the end of saving, so the checks below see the final state
        // and not a half-finished one.
        QVERIFY(ModelFixture::waitUntil([&] { return model.error().has_value() && !model.isSaving(); }));
        QVERIFY2(model.error()->contains(QStringLiteral("词e000")), qPrintable(*model.error()));
        // Gives a late toast time to appear before checking that none was posted.
        idle(50);
        QVERIFY(!model.toast());
        QVERIFY(fixture.direct().entry(ids[0]).deletedAt);
        QCOMPARE(model.selectedID(), ids[0]);
    }

    // Emptying a trash of 3 entries while one of them is selected: the selection is cleared before the
    // reload starts, the toast counts 3, and `isSaving` is cleared last.
    void emptyTrashWithTrashedSelection()
    {
        ModelFixture fixture;
        // The prefix keeps these live titles apart from the trashed ones created below.
        const QStringList live = addEntries(fixture.direct(), 2, QStringLiteral("l"));
        QStringList trashed;
        for (int i = 0; i < 3; ++i) {
            EntryDraft draft = TestSupport::draft(QStringLiteral("弃%1").arg(i));
            // Each trashed entry points at live[0], so the selected one has one related entry, and
            // the test can show that this list is cleared as well.
            draft.relatedIDs = {live[0]};
            const Entry entry = fixture.direct().create(draft, QStringLiteral("mcp"));
            // Trashes the entry at the revision `create` returned.
            fixture.direct().trash(entry.id, entry.revision, QStringLiteral("mcp"));
            trashed.append(entry.id);
        }
        AppModel& model = fixture.start();
        model.setSection(LibrarySection::trash());
        // Waits on the total instead of a selection, because the selected row is chosen explicitly
        // next.
        QVERIFY(ModelFixture::waitUntil([&] { return model.total() == 3 && !model.isLoading(); }));
        // The middle row is not the one selected automatically, so `select` really changes the
        // selection.
        const QString selected = model.entries().at(1).id;
        model.select(selected);
        QVERIFY(settledOn(model, selected));
        QCOMPARE(model.relatedEntries().size(), 1);

        struct AtReload {
            bool seen = false;
            bool selectionCleared = false;
        } atReload;
        SavingEnd end;
        QObject context;
        connect(&model, &AppModel::isLoadingChanged, &context, [&] {
            // Only the first rising edge of `isLoading` counts: the reload that emptying the trash
            // starts.
            if (!model.isLoading() || atReload.seen)
                return;
            atReload.seen = true;
            atReload.selectionCleared =
                !model.selectedID() && !model.selectedEntry() && model.relatedEntries().isEmpty();
        });
        watchSavingEnd(model, &context, end);
        QList<bool> working;
        connect(&model, &AppModel::workingChanged, &context,
                [&] { working.append(model.isWorking(AppModel::Work::EmptyingTrash)); });

        bool finished = false;
        // The callback runs when the operation has completed, and `wait` spins the event loop
        // until it sets `finished`.
        model.emptyTrash([&finished] { finished = true; });
        QVERIFY(ModelFixture::wait(finished));
        // Shown as working from the start to the end, which comes with the toast.
        QCOMPARE(working, (QList<bool>{true, false}));
        QVERIFY(!end.working);
        QVERIFY(atReload.seen);
        QVERIFY(atReload.selectionCleared);
        QVERIFY(end.seen);
        QCOMPARE(end.toast, QStringLiteral("已永久删除 3 个词条"));
        QVERIFY(!end.loading);
        // Empty at the end of saving means the reload of the emptied trash had finished first.
        QVERIFY(end.loaded.isEmpty());
        QVERIFY(settledEmpty(model));
        QCOMPARE(model.total(), 0);
        QCOMPARE(model.stats().trash, 0);
        // The two live entries are untouched; only the three trashed ones were deleted.
        QCOMPARE(model.stats().entries, 2);
        QCOMPARE(fixture.direct().stats().trash, 0);
        QVERIFY(!model.error());
    }

    void emptyTrashKeepsLiveSelection_data()
    {
        QTest::addColumn<int>("trashed");
        QTest::addColumn<QString>("toast");
        // With one trashed entry, ids[2] is deleted. With none, the call still reloads once and
        // reports a count of 0.
        QTest::newRow("one trashed") << 1 << QStringLiteral("已永久删除 1 个词条");
        QTest::newRow("empty trash") << 0 << QStringLiteral("已永久删除 0 个词条");
    }

    // A live selected entry stays selected; an empty trash still reloads and counts 0.
    void emptyTrashKeepsLiveSelection()
    {
        QFETCH(int, trashed);
        QFETCH(QString, toast);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        for (int i = 0; i < trashed; ++i)
            fixture.direct().trash(ids[2 - i], 1, QStringLiteral("mcp"));
        AppModel& model = fixture.start();
        QVERIFY(settledOn(model, ids[0]));
        model.select(ids[1]);
        QVERIFY(settledOn(model, ids[1]));

        // Counts list loads from here on; exactly one reload is expected, even when nothing is
        // deleted.
        LoadCounter loads(model);
        ToastLog toasts(model);
        bool finished = false;
        model.emptyTrash([&finished] { finished = true; });
        QVERIFY(ModelFixture::wait(finished));
        QCOMPARE(toasts.texts(), QStringList{toast});
        QCOMPARE(loads.count(), 1);
        QVERIFY(settledOn(model, ids[1]));
        QCOMPARE(model.stats().trash, 0);
        // For example, one trashed entry leaves 3 - 1 = 2 entries in the store.
        QCOMPARE(fixture.direct().stats().entries, 3 - trashed);
    }

    // Emptying the trash drops a detail load still running: the entry about to be deleted is never
    // shown, and its failed read is not reported.
    void emptyTrashDropsDetailInFlight()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        fixture.direct().trash(ids[0], 1, QStringLiteral("mcp"));
        fixture.direct().trash(ids[1], 1, QStringLiteral("mcp"));
        AppModel& model = fixture.start();
        model.setSection(LibrarySection::trash());
        QVERIFY(settledOn(model, ids[0]));

        bool shown = false;
        QObject context;
        // Flags any moment at which ids[1] appears as the selected entry, even briefly.
        connect(&model, &AppModel::selectedEntryChanged, &context, [&] {
            if (model.selectedEntry() && model.selectedEntry()->id == ids[1])
                shown = true;
        });
        ToastLog toasts(model);
        bool finished = false;
        // Emptying the trash right after `select`, without waiting, leaves the detail load for
        // ids[1] running while the entries are deleted.
        model.select(ids[1]);
        model.emptyTrash([&finished] { finished = true; });
        QVERIFY(ModelFixture::wait(finished));
        QVERIFY(settledEmpty(model));
        // Gives the stale detail reply time to arrive, so a late show or error would be caught.
        idle(50);
        QVERIFY(!shown);
        QVERIFY(!model.error());
        QCOMPARE(toasts.texts(), QStringList{QStringLiteral("已永久删除 2 个词条")});
    }

    // A failed empty-trash shows the reason, leaves the selection and the list alone, posts no toast and
    // leaves the gate open.
    void failedEmptyTrash()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        fixture.direct().trash(ids[0], 1, QStringLiteral("mcp"));
        AppModel& model = fixture.start();
        model.setSection(LibrarySection::trash());
        QVERIFY(settledOn(model, ids[0]));
        const std::optional<Entry> selected = model.selectedEntry();
        // A second connection to the library file adds a trigger that aborts every delete on
        // entries, so the store write fails while the model's own state is unchanged.
        TestSupport::OtherConnection agent(fixture.library().path());
        agent.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON entries BEGIN "
                                  "SELECT RAISE(ABORT, '删除被拒绝'); END"));

        LoadCounter loads(model);
        bool finished = false;
        model.emptyTrash([&finished] { finished = true; });
        QVERIFY(ModelFixture::wait(finished));
        QVERIFY(!model.isSaving());
        QVERIFY(!model.isWorking(AppModel::Work::EmptyingTrash));
        QVERIFY(model.error());
        QVERIFY2(model.error()->contains(QStringLiteral("删除被拒绝")), qPrintable(*model.error()));
        QCOMPARE(model.selectedID(), ids[0]);
        // The whole selected entry compares equal to the snapshot, not just its ID.
        QCOMPARE(model.selectedEntry(), selected);
        QCOMPARE(loadedIDs(model), QStringList{ids[0]});
        // A failed empty-trash triggers no reload.
        QCOMPARE(loads.count(), 0);
        QVERIFY(!model.toast());
        QCOMPARE(fixture.direct().stats().trash, 1);

        // With the trigger dropped and the error cleared, a second attempt must succeed, which
        // shows the failure left nothing blocking another run.
        agent.exec(QStringLiteral("DROP TRIGGER keep"));
        model.setError(std::nullopt);
        // Created after the failed attempt, so it logs only the toast from the retry.
        ToastLog toasts(model);
        finished = false;
        model.emptyTrash([&finished] { finished = true; });
        QVERIFY(ModelFixture::wait(finished));
        QCOMPARE(toasts.texts(), QStringList{QStringLiteral("已永久删除 1 个词条")});
    }
};

QTEST_GUILESS_MAIN(AppTrash)
#include "tst_app_trash.moc"
