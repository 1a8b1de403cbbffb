// The personal-note drafts: the states of one draft, reactions to new revisions, the conflict actions,
// saving (also when the model shows the saved entry before the save reports back, and after the pane
// went away) and input-method compositions, with the drafts and the saves still running kept by
// `NoteDrafts` as the model keeps them. One table: events in, state and cached draft out. Then the
// model's own save of a draft over a real library.
#include "AppTestSupport.h"
#include "app/NoteDrafts.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Save = NoteDraftMachine::Save;
using Stored = NoteDraftMachine::Stored;

// One step fed to the pane's machine or to the drafts. text is used by Edit and Revision, and
// revision only by Revision.
struct Event {
    enum Kind { Appear, Edit, Revision, UseLatest, KeepMine, SaveStart, SaveSuccess, SaveFailure, ComposeStart, ComposeEnd, PaneGone };
    Kind kind;
    QString text;
    qint64 revision = 0;
};
using Events = QList<Event>;

Event appear() { return {Event::Appear, {}}; }
Event edit(const QString& text) { return {Event::Edit, text}; }
// The model delivers the entry at `revision` with the stored note `note`.
Event delivered(qint64 revision, const QString& note) { return {Event::Revision, note, revision}; }
Event useLatest() { return {Event::UseLatest, {}}; }
Event keepMine() { return {Event::KeepMine, {}}; }
Event saveStart() { return {Event::SaveStart, {}}; }
Event saveSuccess() { return {Event::SaveSuccess, {}}; }
Event saveFailure() { return {Event::SaveFailure, {}}; }
Event composeStart() { return {Event::ComposeStart, {}}; }
Event composeEnd() { return {Event::ComposeEnd, {}}; }
// The pane is gone; the last started save reports success to the drafts alone.
Event paneGone() { return {Event::PaneGone, {}}; }

using OptionalDraft = std::optional<NoteDraft>;

// revision is the entry revision the draft is based on, and baseline is the stored note it started
// from.
NoteDraft draft(const QString& text, qint64 revision, const QString& baseline)
{
    return NoteDraft{text, revision, baseline};
}

// The entry under test. Every run also caches a draft for "other", which must come through
// untouched.
const QString id = QStringLiteral("e1");

}

Q_DECLARE_METATYPE(Events)
Q_DECLARE_METATYPE(OptionalDraft)

class NoteDraftsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::isolate(); }

    void events_data()
    {
        QTest::addColumn<OptionalDraft>("cachedBefore");
        QTest::addColumn<qint64>("revision");      // the entry as the pane first shows it
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Events>("events");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("baseline");
        QTest::addColumn<qint64>("draftRevision");
        QTest::addColumn<bool>("conflict");
        QTest::addColumn<OptionalDraft>("cachedAfter");
        const QString old = QStringLiteral("旧笔记");
        const QString agent = QStringLiteral("Agent 写的");
        const QString mine = QStringLiteral("我的草稿");
        const OptionalDraft none;

        // With no draft and the note unchanged, nothing is cached.
        QTest::newRow("appear without a draft: clean") << none << qint64(3) << old << Events{appear()} << old << old
                                                       << qint64(3) << false << none;
        QTest::newRow("typing caches the draft") << none << qint64(3) << old << Events{appear(), edit(mine)} << mine << old
                                                 << qint64(3) << false << OptionalDraft(draft(mine, 3, old));
        // Editing back to the stored text removes the cache entry instead of keeping a draft
        // identical to the note.
        QTest::newRow("typing back to the stored text drops it")
            << none << qint64(3) << old << Events{appear(), edit(mine), edit(old)} << old << old << qint64(3) << false << none;
        // The cached draft at revision 2 was based on the old note, and revision 5 still stores
        // that note. The draft moves to 5 with its text kept.
        QTest::newRow("appear with a draft, note unchanged: rebased")
            << OptionalDraft(draft(mine, 2, old)) << qint64(5) << old << Events{appear()} << mine << old << qint64(5) << false
            << OptionalDraft(draft(mine, 5, old));
        // The stored note changed from old to agent after revision 2, so the machine stays on 2
        // with a conflict and the cache is left alone.
        QTest::newRow("appear with a draft, note changed meanwhile: conflict")
            << OptionalDraft(draft(mine, 2, old)) << qint64(5) << agent << Events{appear()} << mine << old << qint64(2) << true
            << OptionalDraft(draft(mine, 2, old));
        // Without a draft, revision 4 is taken over whole: both the note and the baseline become
        // agent.
        QTest::newRow("clean note adopts a new revision")
            << none << qint64(3) << old << Events{appear(), delivered(4, agent)} << agent << agent << qint64(4) << false << none;
        QTest::newRow("edit elsewhere in the entry: the draft is rebased")
            << none << qint64(3) << old << Events{appear(), edit(mine), delivered(4, old)} << mine << old << qint64(4) << false
            << OptionalDraft(draft(mine, 4, old));
        QTest::newRow("agent changed the note under the draft: conflict")
            << none << qint64(3) << old << Events{appear(), edit(mine), delivered(4, agent)} << mine << old << qint64(3) << true
            << OptionalDraft(draft(mine, 3, old));
        // useLatest discards the draft, so the cache entry goes.
        QTest::newRow("use the latest note") << none << qint64(3) << old
                                             << Events{appear(), edit(mine), delivered(4, agent), useLatest()} << agent << agent
                                             << qint64(4) << false << none;
        // keepMine rebases the draft onto revision 4 with agent as its baseline. The draft stays
        // unsaved and cached.
        QTest::newRow("keep my draft") << none << qint64(3) << old << Events{appear(), edit(mine), delivered(4, agent), keepMine()}
                                       << mine << agent << qint64(4) << false << OptionalDraft(draft(mine, 4, agent));
        QTest::newRow("keep my draft when it equals the latest: clean")
            << none << qint64(3) << old << Events{appear(), edit(agent), delivered(4, mine), edit(agent), keepMine()}
            << agent << mine << qint64(4) << false << OptionalDraft(draft(agent, 4, mine));
        // Revision 4 carries exactly the text of the save in flight, so it is recognised as our
        // own and the draft is settled without a conflict.
        QTest::newRow("own save shown before it reports: no conflict")
            << none << qint64(3) << old << Events{appear(), edit(mine), saveStart(), delivered(4, mine)} << mine << mine
            << qint64(4) << false << none;
        QTest::newRow("own save, then success") << none << qint64(3) << old
                                                << Events{appear(), edit(mine), saveStart(), delivered(4, mine), saveSuccess()}
                                                << mine << mine << qint64(4) << false << none;
        // Success arrives while the entry is still at 3. The machine moves itself to the started
        // revision plus one, 3 + 1 = 4.
        QTest::newRow("success before the saved entry is shown: next revision, not the model's")
            << none << qint64(3) << old << Events{appear(), edit(mine), saveStart(), saveSuccess()} << mine << mine << qint64(4)
            << false << none;
        // Revision 4 is our save and revision 5 the agent's. The success that arrives last does
        // not bring back our text over the agent's.
        QTest::newRow("an agent's change after our save is adopted, not overwritten")
            << none << qint64(3) << old
            << Events{appear(), edit(mine), saveStart(), delivered(4, mine), delivered(5, agent), saveSuccess()} << agent << agent
            << qint64(5) << false << none;
        // The extra "!" typed during the save stays as a draft on revision 4, based on the saved
        // text. The agent's revision 5 then changed the note under it, giving a conflict.
        QTest::newRow("an agent's change after our save, draft typed meanwhile: conflict")
            << none << qint64(3) << old
            << Events{appear(), edit(mine), saveStart(), edit(mine + u'!'), saveSuccess(), delivered(5, agent)}
            << mine + u'!' << mine << qint64(4) << true << OptionalDraft(draft(mine + u'!', 4, mine));
        // Text typed during the save survives the save as a draft on the new revision 4, with the
        // saved text as its baseline.
        QTest::newRow("typed during the save: still unsaved, on the new revision")
            << none << qint64(3) << old << Events{appear(), edit(mine), saveStart(), edit(mine + u'!'), delivered(4, mine), saveSuccess()}
            << mine + u'!' << mine << qint64(4) << false << OptionalDraft(draft(mine + u'!', 4, mine));
        // A failed save changes nothing: the note, revision 3 and the cached draft all stay.
        QTest::newRow("failed save keeps the draft") << none << qint64(3) << old
                                                     << Events{appear(), edit(mine), saveStart(), saveFailure()} << mine << old
                                                     << qint64(3) << false << OptionalDraft(draft(mine, 3, old));
        // An empty note is a value of its own and is saved like any other text.
        QTest::newRow("saving an empty note") << none << qint64(3) << old
                                              << Events{appear(), edit(QString()), saveStart(), delivered(4, QString()), saveSuccess()}
                                              << QString() << QString() << qint64(4) << false << none;
        // Only the drafts hear of the success, so the machine still shows revision 3. The cache
        // entry goes because the saved text was all there was.
        QTest::newRow("pane gone during the save: the saved draft is dropped")
            << none << qint64(3) << old << Events{appear(), edit(mine), saveStart(), paneGone()} << mine << old << qint64(3)
            << false << none;
        // NoteDrafts alone rebases the remaining "!" onto revision 3 + 1 = 4, with the saved text
        // as its baseline.
        QTest::newRow("pane gone, typed more: the rest is rebased on the saved note")
            << none << qint64(3) << old << Events{appear(), edit(mine), saveStart(), edit(mine + u'!'), paneGone()} << mine + u'!'
            << old << qint64(3) << false << OptionalDraft(draft(mine + u'!', 4, mine));
        // The save starts from the cached draft before any pane exists. The entry at 4 already
        // stores that text, and appear, given the save in flight, treats it as our own.
        QTest::newRow("reappearing while the save runs recognises it")
            << OptionalDraft(draft(mine, 3, old)) << qint64(4) << mine << Events{saveStart(), appear()} << mine << mine << qint64(4)
            << false << none;
        // While a composition runs, the pane counts as unsaved, so revision 4 is not taken over.
        QTest::newRow("a composition counts as unsaved: no adopting under it")
            << none << qint64(3) << old << Events{appear(), composeStart(), delivered(4, agent)} << old << old << qint64(3)
            << false << none;
        QTest::newRow("composition cancelled: the rule runs again and adopts")
            << none << qint64(3) << old << Events{appear(), composeStart(), delivered(4, agent), composeEnd()} << agent << agent
            << qint64(4) << false << none;
        // The committed text meets a note the agent changed, so it stays on revision 3 with a
        // conflict.
        QTest::newRow("composition committed after an agent's change: conflict")
            << none << qint64(3) << old << Events{appear(), composeStart(), delivered(4, agent), edit(old + u'你'), composeEnd()}
            << old + u'你' << old << qint64(3) << true << OptionalDraft(draft(old + u'你', 3, old));
        QTest::newRow("composition over an unchanged note: rebased")
            << none << qint64(3) << old << Events{appear(), composeStart(), delivered(4, old), edit(old + u'你'), composeEnd()}
            << old + u'你' << old << qint64(4) << false << OptionalDraft(draft(old + u'你', 4, old));
    }

    // Replays a row's events against one pane's machine, with NoteDrafts holding the cache and the
    // saves in flight, and then checks the machine, the cache and what is still in flight.
    void events()
    {
        QFETCH(OptionalDraft, cachedBefore);
        QFETCH(qint64, revision);
        QFETCH(QString, stored);
        QFETCH(Events, events);
        NoteDrafts drafts;
        NoteDraftMachine::Cache& cache = drafts.cache();
        if (cachedBefore)
            cache.insert(id, *cachedBefore);
        cache.insert(QStringLiteral("other"), draft(QStringLiteral("别的"), 1, QString()));
        // The entry as the pane currently sees it. Revision events replace it, so the final
        // conflict check uses the last delivered entry.
        Stored entry{revision, stored};
        NoteDraftMachine machine(id);
        std::optional<Save> started;
        bool reported = false;
        for (const Event& event : events) {
            switch (event.kind) {
            case Event::Appear:
                // Passing the save in flight lets a pane that appears during a save recognise that
                // save's result.
                machine.appear(entry, cache, drafts.saveInFlight(id));
                break;
            case Event::Edit:
                machine.edit(event.text, cache);
                break;
            case Event::Revision:
                entry = Stored{event.revision, event.text};
                machine.revisionChanged(entry, cache);
                break;
            case Event::UseLatest:
                machine.useLatest(entry, cache);
                break;
            case Event::KeepMine:
                machine.keepMine(entry, cache);
                break;
            case Event::SaveStart:
                // Before the pane appears, the save comes from an earlier pane of the cached draft.
                started = machine.note().isEmpty() && cachedBefore ? Save{cachedBefore->text, cachedBefore->revision}
                                                                   : machine.startSave();
                drafts.saveStarted(id, *started);
                // A new start counts as in flight again until something reports it.
                reported = false;
                QCOMPARE(drafts.saveInFlight(id), started);
                break;
            // As the model reports a save: the drafts first, then the pane that shows the entry.
            case Event::SaveSuccess:
                drafts.saveFinished(id, *started, true);
                machine.saveFinished(*started, true, entry, cache);
                reported = true;
                break;
            case Event::SaveFailure:
                drafts.saveFinished(id, *started, false);
                machine.saveFinished(*started, false, entry, cache);
                reported = true;
                break;
            case Event::ComposeStart:
                machine.setComposing(true, entry, cache);
                break;
            case Event::ComposeEnd:
                machine.setComposing(false, entry, cache);
                break;
            case Event::PaneGone:
                // There is no pane to tell, so only the drafts hear the success.
                drafts.saveFinished(id, *started, true);
                reported = true;
                break;
            }
        }
        QTEST(machine.note(), "note");
        QTEST(machine.baseline(), "baseline");
        QTEST(machine.revision(), "draftRevision");
        QTEST(machine.hasConflict(entry), "conflict");
        QFETCH(OptionalDraft, cachedAfter);
        const auto cached = cache.constFind(id);
        QCOMPARE(cached != cache.constEnd(), cachedAfter.has_value());
        if (cachedAfter) {
            QCOMPARE(cached->text, cachedAfter->text);
            QCOMPARE(cached->revision, cachedAfter->revision);
            QCOMPARE(cached->baseline, cachedAfter->baseline);
        }
        QCOMPARE(cache.value(QStringLiteral("other")).text, QStringLiteral("别的"));
        // A save is in flight exactly when one was started and nothing has reported it since.
        QCOMPARE(drafts.saveInFlight(id).has_value(), started.has_value() && !reported);
    }

    // An earlier save of the entry that comes back leaves the later one in flight.
    void laterSaveStaysInFlight()
    {
        NoteDrafts drafts;
        const Save first{QStringLiteral("第一稿"), 3};
        const Save second{QStringLiteral("第二稿"), 4};
        drafts.saveStarted(id, first);
        drafts.saveStarted(id, second);
        // Finishing the first save must not clear the second. A failure then ends the second save
        // just as a success would.
        drafts.saveFinished(id, first, true);
        QCOMPARE(drafts.saveInFlight(id), std::optional<Save>(second));
        drafts.saveFinished(id, second, false);
        QCOMPARE(drafts.saveInFlight(id), std::nullopt);
    }

    void modelSave_data()
    {
        QTest::addColumn<QString>("typed");    // the draft when the save comes back
        QTest::addColumn<bool>("stale");       // the entry changed outside since the draft began
        QTest::addColumn<bool>("stored");
        QTest::addColumn<OptionalDraft>("cachedAfter");
        const QString mine = QStringLiteral("我的理解");
        // The entry starts at revision 1 with an empty note, as the refused row's unchanged cached
        // draft shows.
        QTest::newRow("saved: the draft is done") << mine << false << true << OptionalDraft();
        // The cached draft "…!" is rebased from revision 1 onto 2, the revision the save produced,
        // with the saved text as its baseline.
        QTest::newRow("saved, typed meanwhile: the rest is rebased")
            << mine + u'!' << false << true << OptionalDraft(draft(mine + u'!', 2, mine));
        // The outside update moves the entry past revision 1, so a save based on 1 is refused and
        // the cached draft stays as it was.
        QTest::newRow("refused: the draft stays") << mine << true << false << OptionalDraft(draft(mine, 1, QString()));
    }

    // The model saves a draft without any view: the save is in flight while it runs, the drafts are
    // settled when it comes back, the outcome is reported, and success shows "留下了你的理解".
    void modelSave()
    {
        QFETCH(QString, typed);
        QFETCH(bool, stale);
        QFETCH(bool, stored);
        QFETCH(OptionalDraft, cachedAfter);
        AppTestSupport::ModelFixture fixture;
        const QString entryID = AppTestSupport::addEntries(fixture.direct(), 1).first();
        AppModel& model = fixture.start();
        QVERIFY(AppTestSupport::settledOn(model, entryID));
        const Entry seen = *model.selectedEntry();
        if (stale) {
            EntryPatch outside;
            outside.summary = QStringLiteral("外面改过的解释。");
            // Updating with seen.revision as the expected revision puts the entry one revision
            // past the one the save claims.
            fixture.direct().update(entryID, outside, seen.revision, QStringLiteral("mcp"));
        }
        // The save always carries the untyped text. Only the cached draft differs from row to row.
        const Save save{QStringLiteral("我的理解"), seen.revision};
        NoteDrafts& drafts = model.noteDrafts();
        drafts.cache().insert(entryID, draft(typed, seen.revision, QString()));
        QSignalSpy reported(&model, &AppModel::noteDraftSaved);
        AppTestSupport::ToastLog toasts(model);

        model.saveNoteDraft(seen, save);
        // The save is registered in flight as soon as saveNoteDraft returns, before it reports
        // back.
        QCOMPARE(drafts.saveInFlight(entryID), std::optional<Save>(save));
        QVERIFY(reported.wait());
        QCOMPARE(reported.count(), 1);
        // Argument 0 of the signal is the entry id and argument 2 is whether the note was stored.
        QCOMPARE(reported.first().at(0).toString(), entryID);
        QCOMPARE(reported.first().at(2).toBool(), stored);
        QCOMPARE(drafts.saveInFlight(entryID), std::nullopt);
        QCOMPARE(drafts.cache().contains(entryID), cachedAfter.has_value());
        if (cachedAfter) {
            const NoteDraft cached = drafts.cache().value(entryID);
            QCOMPARE(cached.text, cachedAfter->text);
            QCOMPARE(cached.revision, cachedAfter->revision);
            QCOMPARE(cached.baseline, cachedAfter->baseline);
        }
        QCOMPARE(toasts.texts(), stored ? QStringList{QStringLiteral("留下了你的理解")} : QStringList());
        // The library holds the saved text only when the save was stored; otherwise the note stays
        // empty.
        QCOMPARE(fixture.direct().entry(entryID).content.personalNote, stored ? save.text : QString());
    }

    // Saving is possible only for an unsaved draft without a conflict, while nothing else saves and
    // the entry is not in the trash; a failed save can be tried again.
    void canSave()
    {
        NoteDraftMachine::Cache cache;
        NoteDraftMachine machine(id);
        const Stored entry{3, QStringLiteral("旧")};
        machine.appear(entry, cache);
        // An unchanged note has nothing to save.
        QVERIFY(!machine.canSave(entry, false, false));
        machine.edit(QStringLiteral("新"), cache);
        QVERIFY(machine.canSave(entry, false, false));
        // Either flag blocks saving, even with an unsaved draft.
        QVERIFY(!machine.canSave(entry, true, false));
        QVERIFY(!machine.canSave(entry, false, true));
        const Save save = machine.startSave();
        // The save carries the text and the revision it was based on, 3.
        QCOMPARE(save, (Save{QStringLiteral("新"), 3}));
        machine.saveFinished(save, false, entry, cache);
        // After a failed save the draft is still unsaved and can be saved again.
        QVERIFY(machine.canSave(entry, false, false));
        const Stored changed{4, QStringLiteral("代理")};
        machine.revisionChanged(changed, cache);
        QVERIFY(machine.hasConflict(changed));
        // A conflict blocks saving until keepMine rebases the draft onto revision 4.
        QVERIFY(!machine.canSave(changed, false, false));
        machine.keepMine(changed, cache);
        QVERIFY(machine.canSave(changed, false, false));
    }
};

QTEST_MAIN(NoteDraftsTest)
#include "tst_note_drafts.moc"
