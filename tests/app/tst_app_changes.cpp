// Saving changes through the model: one change at a time, stale revisions and other refusals, the
// selection a change leaves behind, new entries in an open collection, review ratings and reverts.
#include "AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace AppTestSupport;

namespace {

// The message the model puts in `error` when a change is based on a revision the store no longer
// holds; the tests compare it exactly.
const QString conflictText = QStringLiteral("词条已在其他窗口或 Agent 中被修改。请刷新后重试，避免覆盖新内容。");

// Each change or import the model offers, so that data-driven tests can carry one in an `int`
// column and cast it back.
enum class Operation {
    SaveDraft,
    SaveNote,
    ToggleFavorite,
    Rate,
    Revert,
    Trash,
    Restore,
    EmptyTrash,
    ImportBatch,
    ImportArchive,
    ImportArchiveFile,
};

// Whether the operation hands its caller a Boolean result.
bool reportsResult(Operation operation)
{
    // Favourite, trash and restore take no callback at all, while rate and empty trash take a
    // plain callback that carries no Boolean. Every other operation takes a `Completion` callback
    // whose `succeeded` the tests check.
    switch (operation) {
    case Operation::ToggleFavorite:
    case Operation::Trash:
    case Operation::Restore:
    case Operation::Rate:
    case Operation::EmptyTrash:
        return false;
    default:
        return true;
    }
}

// Waits until a change that reports no result has failed.
bool failed(AppModel& model)
{
    // Requires both an error and a released save gate, so the checks that follow see the change
    // fully ended.
    return ModelFixture::waitUntil([&] { return model.error().has_value() && !model.isSaving(); });
}

}

// Each test builds its own `ModelFixture` over a fresh temporary library, so no state passes from
// one test to the next.
class AppChanges : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    // Only changes of one entry are listed here; these are the operations that check the entry's
    // revision against the store.
    void staleRevisionIsRefused_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("saveDraft") << int(Operation::SaveDraft);
        QTest::newRow("saveNote") << int(Operation::SaveNote);
        QTest::newRow("toggleFavorite") << int(Operation::ToggleFavorite);
        QTest::newRow("rate") << int(Operation::Rate);
        QTest::newRow("revert") << int(Operation::Revert);
        QTest::newRow("trashSelected") << int(Operation::Trash);
    }

    // The agent server changed the entry after the window read it: the window's change is refused with
    // the conflict text and nothing of it is stored.
    void staleRevisionIsRefused()
    {
        QFETCH(int, operation);
        // The row's `int` is turned back into the operation it was made from.
        const auto op = Operation(operation);
        ModelFixture fixture;
        // The entries are written through the fixture's direct store before the model starts, so
        // start-up loads them and settles on the first.
        const QStringList ids = addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        QVERIFY(settledOn(model, ids[0]));
        const Entry seen = *model.selectedEntry();
        // History lists the newest record first, so `last()` is the record of the entry's
        // creation.
        const ChangeRecord created = model.store()->history(ids[0], 10).last();

        EntryPatch outside;
        outside.summary = QStringLiteral("外面改过的解释。");
        // Written through the other connection at revision 1, this lifts the stored revision to 2
        // while the model still holds `seen` at 1.
        fixture.direct().update(ids[0], outside, seen.revision, QStringLiteral("mcp"));
        // The entry as it stands after the outside change, compared at the end to prove the
        // refused change wrote nothing.
        const Entry stored = fixture.direct().entry(ids[0]);

        // Counts the model's list loads from here on; a refused change must trigger none.
        LoadCounter loads(model);
        Completion result;
        switch (op) {
        case Operation::SaveDraft: {
            EntryDraft draft = seen.content;
            draft.summary = QStringLiteral("窗口里的新解释。");
            model.saveDraft(draft, seen, result.callback());
            break;
        }
        case Operation::SaveNote:
            model.saveNote(QStringLiteral("我的理解"), seen, seen.revision, result.callback());
            break;
        case Operation::ToggleFavorite:
            // Favourite and trash act on the model's selected entry, which is still the copy at
            // revision 1.
            model.toggleFavorite();
            break;
        case Operation::Rate:
            // Rate's callback carries no result, so only `called` is set.
            model.rate(seen, 2, [&result] { result.called = true; });
            break;
        case Operation::Revert:
            model.revert(created, result.callback());
            break;
        case Operation::Trash:
            model.trashSelected();
            break;
        // Guards against a row added to the data slot without a case here.
        default:
            QFAIL("not a change of one entry");
        }
        QVERIFY(failed(model));
        QCOMPARE(*model.error(), conflictText);
        if (reportsResult(op)) {
            QVERIFY(result.called);
            QVERIFY(!result.succeeded);
        }
        QVERIFY(!model.toast());
        // Checked for every row, and it matters for rate: a refused rating must not count as a
        // review.
        QCOMPARE(model.reviewedThisSession(), 0);
        QCOMPARE(loads.count(), 0);
        QCOMPARE(model.selectedID(), ids[0]);
        // The model has not reloaded the entry, so its copy keeps the revision the window saw.
        QCOMPARE(model.selectedEntry()->revision, seen.revision);
        QCOMPARE(fixture.direct().entry(ids[0]), stored);
        // Two records, the creation and the outside update; the refused change added none.
        QCOMPARE(fixture.direct().history(ids[0], 10).size(), 2);
    }

    // A note whose draft is based on an older revision is refused even when the entry passed is current.
    void noteOnOlderRevisionIsRefused()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 1);
        AppModel& model = fixture.start();
        QVERIFY(settledOn(model, ids[0]));
        EntryPatch outside;
        outside.summary = QStringLiteral("外面改过的解释。");
        // The outside update returns the entry at revision 2, which is passed to the model as the
        // current entry.
        const Entry current = fixture.direct().update(ids[0], outside, 1, QStringLiteral("mcp"));

        Completion result;
        // The base revision argument, 1, decides the outcome even though the entry passed carries
        // revision 2.
        model.saveNote(QStringLiteral("基于旧版本的理解"), current, 1, result.callback());
        QVERIFY(ModelFixture::wait(result.called));
        QVERIFY(!result.succeeded);
        QCOMPARE(model.error(), conflictText);
        QVERIFY(!model.isSaving());
        // The personal note is still empty in the store.
        QCOMPARE(fixture.direct().entry(ids[0]).content.personalNote, QString());
    }

    void storeRefusals_data()
    {
        // `refusal` picks the call to make; `message` must be contained in the model's error text.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("message");
        QTest::newRow("edit trashed") << QStringLiteral("editTrashed")
                                      << QStringLiteral("请先从废纸篓恢复词条，再进行编辑。");
        QTest::newRow("note on trashed") << QStringLiteral("noteTrashed")
                                         << QStringLiteral("请先从废纸篓恢复词条，再进行编辑。");
        QTest::newRow("rate trashed") << QStringLiteral("rateTrashed") << QStringLiteral("废纸篓中的词条不能复习。");
        QTest::newRow("rating 3") << QStringLiteral("rating3") << QStringLiteral("复习评分只能是 0、1、2。");
        QTest::newRow("revert other entry's record")
            << QStringLiteral("revertOther") << QStringLiteral("找不到这个历史版本。");
        // A title that an entry already in the library carries, so the new draft collides with it.
        QTest::newRow("title taken") << QStringLiteral("titleTaken")
                                     << QStringLiteral("“词e001”已经在词库里了，可以给原词条补充解释。");
        QTest::newRow("empty title") << QStringLiteral("emptyTitle")
                                     << QStringLiteral("词名不能为空，且不能超过 200 个字符。");
        // The text comes from the trigger's RAISE below and must reach `error` unchanged.
        QTest::newRow("database failure") << QStringLiteral("databaseFailure") << QStringLiteral("写入被拒绝");
    }

    // Every refusal of the store ends in `error`; the change reports false, stores nothing, posts no
    // toast, counts no review and leaves the gate open.
    void storeRefusals()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, message);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        // Trashing through the direct store at revision 1 gives `ids[2]` a second history record
        // and puts it in the trash.
        const Entry trashed = fixture.direct().trash(ids[2], 1, QStringLiteral("mcp"));
        AppModel& model = fixture.start();
        QVERIFY(settledOn(model, ids[0]));
        const Entry seen = *model.selectedEntry();
        const qsizetype entriesBefore = model.stats().entries;

        // A raw connection to the same library file, used here to install and drop a trigger
        // behind the model's back.
        TestSupport::OtherConnection agent(fixture.library().path());
        Completion result;
        auto rated = [&result] { result.called = true; };
        if (refusal == u"editTrashed") {
            model.saveDraft(trashed.content, trashed, result.callback());
        } else if (refusal == u"noteTrashed") {
            model.saveNote(QStringLiteral("笔记"), trashed, trashed.revision, result.callback());
        } else if (refusal == u"rateTrashed") {
            model.rate(trashed, 1, rated);
        } else if (refusal == u"rating3") {
            model.rate(seen, 3, rated);
        } else if (refusal == u"revertOther") {
            // A creation record of `ids[1]` is reverted while `ids[0]` is selected.
            model.revert(fixture.direct().history(ids[1], 10).last(), result.callback());
        } else if (refusal == u"titleTaken") {
            // `std::nullopt` as the base entry means a new entry, whose title is checked against
            // every existing one.
            model.saveDraft(TestSupport::draft(QStringLiteral("词e001")), std::nullopt, result.callback());
        } else if (refusal == u"emptyTitle") {
            // A title of blanks only is refused like an empty one.
            model.saveDraft(TestSupport::draft(QStringLiteral("  ")), std::nullopt, result.callback());
        } else if (refusal == u"databaseFailure") {
            // The trigger aborts every update of the entries table, so the draft's write fails
            // inside the database itself.
            agent.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON entries BEGIN "
                                      "SELECT RAISE(ABORT, '写入被拒绝'); END"));
            EntryDraft draft = seen.content;
            draft.summary = QStringLiteral("新的解释。");
            model.saveDraft(draft, seen, result.callback());
        }
        QVERIFY(failed(model));
        QVERIFY2(model.error()->contains(message), qPrintable(*model.error()));
        QVERIFY(result.called);
        QVERIFY(!result.succeeded);
        QVERIFY(!model.toast());
        QCOMPARE(model.reviewedThisSession(), 0);
        QCOMPARE(model.selectedID(), ids[0]);
        // Worked counts: `ids[2]` holds its creation and its trash record (2), the others only
        // their creation (1); any refused write would add one.
        for (const QString& id : ids)
            QCOMPARE(fixture.direct().history(id, 10).size(), id == ids[2] ? 2 : 1);
        QCOMPARE(fixture.direct().stats().entries, entriesBefore);

        // The gate is open again: the next change goes through.
        agent.exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
        model.setError(std::nullopt);
        Completion next;
        // `seen` is still current at revision 1, since every refusal stored nothing; success shows
        // the save gate was released.
        model.saveNote(QStringLiteral("之后的理解"), seen, seen.revision, next.callback());
        QVERIFY(ModelFixture::wait(next.called));
        QVERIFY(next.succeeded);
    }

    // Every operation is listed, imports and the trash operations included, since all of them
    // share one save gate.
    void refusesEverythingWhileSaving_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("saveDraft") << int(Operation::SaveDraft);
        QTest::newRow("saveNote") << int(Operation::SaveNote);
        QTest::newRow("toggleFavorite") << int(Operation::ToggleFavorite);
        QTest::newRow("rate") << int(Operation::Rate);
        QTest::newRow("revert") << int(Operation::Revert);
        QTest::newRow("trashSelected") << int(Operation::Trash);
        QTest::newRow("restoreSelected") << int(Operation::Restore);
        QTest::newRow("emptyTrash") << int(Operation::EmptyTrash);
        QTest::newRow("importBatch") << int(Operation::ImportBatch);
        QTest::newRow("importArchive") << int(Operation::ImportArchive);
        QTest::newRow("importArchiveFile") << int(Operation::ImportArchiveFile);
    }

    // While one change saves, every other change and import is refused at once, without a message,
    // and only the first change is stored.
    void refusesEverythingWhileSaving()
    {
        QFETCH(int, operation);
        const auto op = Operation(operation);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        // A trashed entry gives restore and empty trash something to act on; the closing stats
        // show that neither did.
        fixture.direct().trash(ids[2], 1, QStringLiteral("mcp"));

        // A backup of another library, both in memory and as a file.
        TestSupport::TemporaryLibrary other;
        // A second library whose two entries sit in a collection, exported both in memory and to a
        // file, so that each import form has real input.
        const std::unique_ptr<DictionaryStore> otherStore = other.open();
        addEntries(*otherStore, 2, QStringLiteral("b"), QStringLiteral("备份阅读集"));
        const LibraryArchive archive = otherStore->exportArchive(true);
        const QString backupPath = QDir(other.folder()).filePath(QStringLiteral("backup.json"));
        otherStore->exportArchive(backupPath);

        AppModel& model = fixture.start();
        QVERIFY(settledOn(model, ids[0]));
        const Entry seen = *model.selectedEntry();
        const ChangeRecord created = model.store()->history(ids[0], 10).last();
        // The section before the first save, which no refused change may move.
        const LibrarySection section = model.section();

        Completion first;
        // The gate closes synchronously: `isSaving` is already true when the call returns.
        model.saveNote(QStringLiteral("第一次保存"), seen, seen.revision, first.callback());
        QVERIFY(model.isSaving());

        Completion second;
        bool secondFinished = false;
        // Rate and empty trash take a plain callback, so a separate flag records that it ran.
        auto finished = [&secondFinished] { secondFinished = true; };
        switch (op) {
        case Operation::SaveDraft:
            model.saveDraft(TestSupport::draft(QStringLiteral("新概念")), std::nullopt, second.callback());
            break;
        case Operation::SaveNote:
            model.saveNote(QStringLiteral("第二次保存"), seen, seen.revision, second.callback());
            break;
        case Operation::ToggleFavorite:
            model.toggleFavorite();
            break;
        case Operation::Rate:
            model.rate(seen, 2, finished);
            break;
        case Operation::Revert:
            model.revert(created, second.callback());
            break;
        case Operation::Trash:
            model.trashSelected();
            break;
        case Operation::Restore:
            model.restoreSelected();
            break;
        case Operation::EmptyTrash:
            model.emptyTrash(finished);
            break;
        case Operation::ImportBatch: {
            ImportBatch batch;
            batch.entries = {TestSupport::draft(QStringLiteral("导入的概念"))};
            batch.collectionTitle = QStringLiteral("新阅读集");
            model.importBatch(batch, second.callback());
            break;
        }
        case Operation::ImportArchive:
            model.importArchive(archive, second.callback());
            break;
        case Operation::ImportArchiveFile:
            model.importArchiveFile(backupPath, second.callback());
            break;
        }
        // Refused at once: the completion has already run.
        if (reportsResult(op)) {
            QVERIFY(second.called);
            QVERIFY(!second.succeeded);
        } else if (op == Operation::Rate || op == Operation::EmptyTrash) {
            QVERIFY(secondFinished);
        }
        // The refusal leaves the gate held by the first save.
        QVERIFY(model.isSaving());

        QVERIFY(ModelFixture::wait(first.called));
        QVERIFY(first.succeeded);
        QVERIFY(!model.isSaving());
        // Lets queued work settle, so a late error or toast from a refused change would still
        // show.
        idle(50);
        QVERIFY(!model.error());
        QVERIFY(!model.toast());
        QCOMPARE(model.reviewedThisSession(), 0);
        QCOMPARE(model.section(), section);

        const Entry stored = fixture.direct().entry(ids[0]);
        // Revision 2 is exactly one change, the first note.
        QCOMPARE(stored.revision, 2);
        QCOMPARE(stored.content.personalNote, QStringLiteral("第一次保存"));
        QVERIFY(!stored.favorite);
        QVERIFY(!stored.deletedAt);
        QCOMPARE(stored.reviewCount, 0);
        const LibraryStats stats = fixture.direct().stats();
        // Worked counts: 3 entries were written and 1 trashed, so 2 live entries mean no new draft
        // and no imported entry; 1 in the trash means neither restore nor empty trash ran.
        QCOMPARE(stats.entries, 2);
        QCOMPARE(stats.trash, 1);
        // No collection exists, so neither import created the one its input names.
        QVERIFY(fixture.direct().collections(true).isEmpty());
    }

    // Pressing the favourite control twice quickly flips the flag once.
    void favouriteTwiceFlipsOnce()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 2);
        AppModel& model = fixture.start();
        QVERIFY(settledOn(model, ids[0]));
        model.toggleFavorite();
        // The second press comes while the first save holds the gate and is refused, so the flag
        // flips once and the revision ends at 2, not 3.
        model.toggleFavorite();
        QVERIFY(ModelFixture::waitUntil([&] { return !model.isSaving(); }));
        QVERIFY(settledOn(model, ids[0]));
        QVERIFY(model.selectedEntry()->favorite);
        QCOMPARE(model.selectedEntry()->revision, 2);
        QCOMPARE(model.stats().favorites, 1);
        QVERIFY(!model.error());
    }

    // A change of another entry than the selected one selects the changed entry; `isSaving` is cleared
    // only after the list was reloaded around it.
    void changeSelectsChangedEntryAndClearsSavingLast()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        QVERIFY(settledOn(model, ids[0]));
        const Entry other = fixture.direct().entry(ids[2]);

        // A snapshot taken the moment `isSaving` falls. `loading` starts true, so a snapshot that
        // was never taken fails the check on it.
        struct AtEnd {
            bool seen = false;
            bool loading = true;
            std::optional<QString> selectedID;
            QString listedSummary;
        } atEnd;
        // Destroyed before the fixture and its model, which disconnects the lambda that captures
        // these locals.
        QObject context;
        connect(&model, &AppModel::isSavingChanged, &context, [&] {
            // Only the falling edge is recorded.
            if (model.isSaving())
                return;
            atEnd.seen = true;
            atEnd.loading = model.isLoading();
            atEnd.selectedID = model.selectedID();
            for (const EntrySummary& row : model.entries()) {
                if (row.id == ids[2])
                    atEnd.listedSummary = row.summary;
            }
        });

        EntryDraft draft = other.content;
        draft.summary = QStringLiteral("换一种说法。");
        Completion result;
        model.saveDraft(draft, other, result.callback());
        // The selection stays on `ids[0]` until the change has been stored.
        QCOMPARE(model.selectedID(), ids[0]);
        QVERIFY(ModelFixture::wait(result.called));
        QVERIFY(result.succeeded);
        QVERIFY(atEnd.seen);
        // The list reload had already finished when saving was cleared, and it carried the new
        // summary.
        QVERIFY(!atEnd.loading);
        QCOMPARE(atEnd.selectedID, ids[2]);
        QCOMPARE(atEnd.listedSummary, QStringLiteral("换一种说法。"));
        QVERIFY(settledOn(model, ids[2]));
        QCOMPARE(model.selectedEntry()->revision, 2);
        QCOMPARE(model.selectedEntry()->content.summary, QStringLiteral("换一种说法。"));
        QVERIFY(!model.error());
    }

    // A detail load still running for another entry never replaces the entry a change returned. The
    // agent server's write lock holds the change in the store until the selection of A has started.
    void changeWinsOverDetailInFlight()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        const QString a = ids[1];
        const QString b = ids[2];
        AppModel& model = fixture.start();
        QVERIFY(settledOn(model, ids[0]));
        const Entry entryB = fixture.direct().entry(b);

        // Each pair holds the selected ID and the ID of the selected entry's detail, recorded on
        // every change of either.
        QList<std::pair<std::optional<QString>, std::optional<QString>>> states;
        QObject context;
        auto record = [&] {
            states.append({model.selectedID(),
                           model.selectedEntry() ? std::optional<QString>(model.selectedEntry()->id) : std::nullopt});
        };
        connect(&model, &AppModel::selectedEntryChanged, &context, record);
        connect(&model, &AppModel::selectedIDChanged, &context, record);

        TestSupport::OtherConnection agent(fixture.library().path());
        // The other connection takes the write lock, so the model's change of B waits inside the
        // store.
        agent.exec(QStringLiteral("BEGIN IMMEDIATE"));
        EntryDraft draft = entryB.content;
        draft.summary = QStringLiteral("B 的新解释。");
        Completion result;
        model.saveDraft(draft, entryB, result.callback());
        // Gives the change of B time to reach the store and wait on the lock.
        idle(100);
        // A's detail load starts while B's change is still held.
        model.select(a);
        idle(50);
        // Releasing the lock lets B's change complete after A's load has begun.
        agent.exec(QStringLiteral("ROLLBACK"));

        QVERIFY(ModelFixture::wait(result.called));
        QVERIFY(result.succeeded);
        QVERIFY(settledOn(model, b));
        idle(100);
        QCOMPARE(model.selectedID(), b);
        QCOMPARE(model.selectedEntry()->id, b);
        QCOMPARE(model.selectedEntry()->content.summary, QStringLiteral("B 的新解释。"));
        // The first moment both the selection and the detail are B; from then on A's detail must
        // never appear.
        const auto changed = std::find(states.cbegin(), states.cend(), std::pair(std::optional(b), std::optional(b)));
        QVERIFY(changed != states.cend());
        for (auto state = changed; state != states.cend(); ++state)
            QVERIFY2(state->second != a, "the detail of A replaced the changed entry B");
    }

    void newEntryJoinsOpenCollection_data()
    {
        QTest::addColumn<bool>("collectionOpen");
        QTest::newRow("collection open") << true;
        QTest::newRow("all") << false;
    }

    // A new entry written while a collection is open is appended to it and selected; from any other
    // section it is created without a collection.
    void newEntryJoinsOpenCollection()
    {
        QFETCH(bool, collectionOpen);
        ModelFixture fixture;
        // Three entries in one collection, then two outside it, so the collection's members differ
        // from the whole library.
        const QStringList members = addEntries(fixture.direct(), 3, QStringLiteral("c"), QStringLiteral("读书笔记"));
        addEntries(fixture.direct(), 2, QStringLiteral("x"));
        const QString collectionID = fixture.direct().collections(false).first().id;
        AppModel& model = fixture.start();
        if (collectionOpen) {
            // Opening the collection selects its first member.
            model.setSection(LibrarySection::collection(collectionID));
            QVERIFY(settledOn(model, members[0]));
        }

        Completion result;
        model.saveDraft(TestSupport::draft(QStringLiteral("新写的概念")), std::nullopt, result.callback());
        QVERIFY(ModelFixture::wait(result.called));
        QVERIFY(result.succeeded);
        QVERIFY(model.selectedID());
        const QString created = *model.selectedID();
        QCOMPARE(model.selectedEntry()->title(), QStringLiteral("新写的概念"));
        QVERIFY(loadedIDs(model).contains(created));

        const QStringList stored = fixture.direct().collections(false).first().entryIDs;
        if (collectionOpen) {
            // The new entry is appended after the existing members, in stored order.
            QCOMPARE(stored, members + QStringList{created});
            QCOMPARE(loadedIDs(model).last(), created);
            QCOMPARE(model.activeCollection()->entryIDs, stored);
            // Position 3 follows the members at 0 to 2: the new entry is fourth in the open
            // collection.
            QCOMPARE(model.currentPosition(), 3);
        } else {
            QCOMPARE(stored, members);
            // Outside a collection the section stays on all entries and the collection keeps its
            // three members.
            QCOMPARE(model.section(), LibrarySection::all());
        }
        QVERIFY(settledOn(model, created));
    }

    // Rating in the review section stores the rating, counts it, and the reload selects the entry now
    // first in due order, or clears the selection when none is due; a failed rating counts nothing.
    void ratingInReviewSection()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        QVERIFY(settledOn(model, ids[0]));
        // In the review section the first due entry is `ids[0]`.
        model.setSection(LibrarySection::review());
        QVERIFY(settledOn(model, ids[0]));

        bool finished = false;
        // A rating of 5 is outside 0 to 2; the store refuses it and nothing is counted.
        model.rate(*model.selectedEntry(), 5, [&finished] { finished = true; });
        QVERIFY(ModelFixture::wait(finished));
        QCOMPARE(model.error(), QStringLiteral("复习评分只能是 0、1、2。"));
        QCOMPARE(model.reviewedThisSession(), 0);
        // The error stays until cleared; cleared here so the final check sees only later errors.
        model.setError(std::nullopt);

        // Each rating of 2 takes the rated entry out of the due list, so the reload moves the
        // selection to the next ID in turn.
        for (int i = 0; i < 3; ++i) {
            finished = false;
            model.rate(*model.selectedEntry(), 2, [&finished] { finished = true; });
            QVERIFY(ModelFixture::wait(finished));
            QCOMPARE(model.reviewedThisSession(), i + 1);
            const Entry rated = fixture.direct().entry(ids[i]);
            // A rating of 2 stores the entry as understood, with one review.
            QCOMPARE(rated.mastery, Mastery::Understood);
            QCOMPARE(rated.reviewCount, 1);
            // After the third rating nothing is due, so there is no next entry to check.
            if (i < 2) {
                QCOMPARE(model.selectedID(), ids[i + 1]);
                QVERIFY(settledOn(model, ids[i + 1]));
            }
        }
        // With nothing due the review section is empty: no selection, no detail, no related
        // entries.
        QVERIFY(!model.selectedID());
        QVERIFY(!model.selectedEntry());
        QVERIFY(model.relatedEntries().isEmpty());
        QVERIFY(model.entries().isEmpty());
        QCOMPARE(model.stats().due, 0);
        QVERIFY(!model.error());
    }

    // Revert restores the selected entry from a history snapshot; without a selection it does nothing.
    void revertRestoresSelectedEntry()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 2);
        AppModel& model = fixture.start();
        QVERIFY(settledOn(model, ids[0]));
        EntryDraft draft = model.selectedEntry()->content;
        draft.summary = QStringLiteral("改过的解释。");
        Completion saved;
        // Saving lifts the entry to revision 2, so there is something to revert.
        model.saveDraft(draft, model.selectedEntry(), saved.callback());
        QVERIFY(ModelFixture::wait(saved.called));
        QVERIFY(saved.succeeded);
        QVERIFY(settledOn(model, ids[0]));
        QCOMPARE(model.selectedEntry()->revision, 2);

        // History lists the newest first, so `last()` is the creation, as the next line checks.
        const ChangeRecord created = model.store()->history(ids[0], 10).last();
        QCOMPARE(created.action, QStringLiteral("create"));
        Completion reverted;
        model.revert(created, reverted.callback());
        QVERIFY(ModelFixture::wait(reverted.called));
        QVERIFY(reverted.succeeded);
        QVERIFY(settledOn(model, ids[0]));
        // A revert writes a new revision (3) with the old content rather than going back to
        // revision 1.
        QCOMPARE(model.selectedEntry()->revision, 3);
        // The summary is back to the one the entry was created with.
        QCOMPARE(model.selectedEntry()->content.summary, QStringLiteral("一句话解释。"));

        // No entry is a favourite, so this section leaves nothing selected.
        model.setSection(LibrarySection::favorites());
        QVERIFY(!model.selectedEntry());
        Completion nothing;
        model.revert(created, nothing.callback());
        // Without a selection the completion runs at once with false, no error is set and the
        // store keeps revision 3.
        QVERIFY(nothing.called);
        QVERIFY(!nothing.succeeded);
        QVERIFY(!model.isSaving());
        QVERIFY(!model.error());
        QCOMPARE(fixture.direct().entry(ids[0]).revision, 3);
    }

    void editSelected_data()
    {
        // `selection` picks what is selected when `editSelected` is called; `opens` is whether the
        // editor must open.
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("opens");
        QTest::newRow("live entry") << QStringLiteral("live") << true;
        QTest::newRow("trashed entry") << QStringLiteral("trashed") << false;
        QTest::newRow("no selection") << QStringLiteral("none") << false;
    }

    void editSelected()
    {
        QFETCH(QString, selection);
        QFETCH(bool, opens);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 2);
        // `ids[1]` is trashed, so the trash section can select a trashed entry.
        fixture.direct().trash(ids[1], 1, QStringLiteral("mcp"));
        AppModel& model = fixture.start();
        QVERIFY(settledOn(model, ids[0]));
        if (selection == u"trashed") {
            model.setSection(LibrarySection::trash());
            QVERIFY(settledOn(model, ids[1]));
        } else if (selection == u"none") {
            model.setSection(LibrarySection::favorites());
            // Waits for the favourites load to finish empty, so no selection is left over from
            // before.
            QVERIFY(ModelFixture::waitUntil([&] { return !model.isLoading() && model.total() == 0; }));
        }
        // The editor opens only for a selected entry that is not in the trash.
        model.editSelected();
        QCOMPARE(model.editorPresented(), opens);
        QCOMPARE(model.editingEntry().has_value(), opens);
        // The editor gets the selected entry as it stands.
        if (opens)
            QCOMPARE(model.editingEntry(), model.selectedEntry());
    }
};

// Runs the test class with a console application, with no GUI.
QTEST_GUILESS_MAIN(AppChanges)
#include "tst_app_changes.moc"
