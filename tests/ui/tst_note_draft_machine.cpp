// The personal-note draft: states, reactions to new revisions, the conflict actions, saving (also when
// the model shows the saved entry before the save reports back, and after the pane went away) and
// input-method compositions. One table: events in, state and cached draft out.
#include "ui/reading/NoteDraftMachine.h"

#include <QTest>

namespace {

using Save = NoteDraftMachine::Save;
using Stored = NoteDraftMachine::Stored;

// One input to the machine: text is the typed text for Edit and the stored note for Revision;
// revision is used only by Revision.
struct Event {
    // Each kind maps to one call in events(); PaneGone calls the static saveFinishedElsewhere
    // instead of the machine.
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
// The pane is gone; the last started save reports success to the cache.
Event paneGone() { return {Event::PaneGone, {}}; }

using OptionalDraft = std::optional<NoteDraft>;

// Fields in the order text, revision the draft is based on, baseline stored note, matching the
// three fields events() compares.
NoteDraft draft(const QString& text, qint64 revision, const QString& baseline)
{
    return NoteDraft{text, revision, baseline};
}

// The entry under test; a second cache entry "other" is added in each row to show that the machine
// touches only this id.
const QString id = QStringLiteral("e1");

}

Q_DECLARE_METATYPE(Events)
Q_DECLARE_METATYPE(OptionalDraft)

class NoteDraftMachineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void events_data()
    {
        QTest::addColumn<OptionalDraft>("cachedBefore");
        // With stored, this is the Stored value passed to appear(); Revision events replace it
        // later.
        QTest::addColumn<qint64>("revision");      // the entry as the pane first shows it
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Events>("events");
        // Expected note, baseline and revision of the machine at the end, then hasConflict against
        // the last entry and the cache entry for id.
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("baseline");
        QTest::addColumn<qint64>("draftRevision");
        QTest::addColumn<bool>("conflict");
        QTest::addColumn<OptionalDraft>("cachedAfter");
        const QString old = QStringLiteral("旧笔记");
        const QString agent = QStringLiteral("Agent 写的");
        const QString mine = QStringLiteral("我的草稿");
        const OptionalDraft none;

        QTest::newRow("appear without a draft: clean") << none << qint64(3) << old << Events{appear()} << old << old
                                                       << qint64(3) << false << none;
        QTest::newRow("typing caches the draft") << none << qint64(3) << old << Events{appear(), edit(mine)} << mine << old
                                                 << qint64(3) << false << OptionalDraft(draft(mine, 3, old));
        QTest::newRow("typing back to the stored text drops it")
            << none << qint64(3) << old << Events{appear(), edit(mine), edit(old)} << old << old << qint64(3) << false << none;
        // The cached draft was made at revision 2 over "旧笔记"; the entry is at 5 with the same
        // note, so the draft moves to 5 unchanged.
        QTest::newRow("appear with a draft, note unchanged: rebased")
            << OptionalDraft(draft(mine, 2, old)) << qint64(5) << old << Events{appear()} << mine << old << qint64(5) << false
            << OptionalDraft(draft(mine, 5, old));
        // The stored note no longer equals the cached baseline, so the draft keeps revision 2 and
        // its cache entry, and conflicts.
        QTest::newRow("appear with a draft, note changed meanwhile: conflict")
            << OptionalDraft(draft(mine, 2, old)) << qint64(5) << agent << Events{appear()} << mine << old << qint64(2) << true
            << OptionalDraft(draft(mine, 2, old));
        QTest::newRow("clean note adopts a new revision")
            << none << qint64(3) << old << Events{appear(), delivered(4, agent)} << agent << agent << qint64(4) << false << none;
        QTest::newRow("edit elsewhere in the entry: the draft is rebased")
            << none << qint64(3) << old << Events{appear(), edit(mine), delivered(4, old)} << mine << old << qint64(4) << false
            << OptionalDraft(draft(mine, 4, old));
        // Revision 4 changes the note under the draft, so the machine stays on revision 3 with
        // baseline old, and the cached draft is unchanged.
        QTest::newRow("agent changed the note under the draft: conflict")
            << none << qint64(3) << old << Events{appear(), edit(mine), delivered(4, agent)} << mine << old << qint64(3) << true
            << OptionalDraft(draft(mine, 3, old));
        QTest::newRow("use the latest note") << none << qint64(3) << old
                                             << Events{appear(), edit(mine), delivered(4, agent), useLatest()} << agent << agent
                                             << qint64(4) << false << none;
        // Keeping the draft moves it onto revision 4 with the agent's note as baseline, so the
        // cached draft now reads draft(mine, 4, agent).
        QTest::newRow("keep my draft") << none << qint64(3) << old << Events{appear(), edit(mine), delivered(4, agent), keepMine()}
                                       << mine << agent << qint64(4) << false << OptionalDraft(draft(mine, 4, agent));
        QTest::newRow("keep my draft when it equals the latest: clean")
            << none << qint64(3) << old << Events{appear(), edit(agent), delivered(4, mine), edit(agent), keepMine()}
            << agent << mine << qint64(4) << false << OptionalDraft(draft(agent, 4, mine));
        QTest::newRow("own save shown before it reports: no conflict")
            << none << qint64(3) << old << Events{appear(), edit(mine), saveStart(), delivered(4, mine)} << mine << mine
            << qint64(4) << false << none;
        QTest::newRow("own save, then success") << none << qint64(3) << old
                                                << Events{appear(), edit(mine), saveStart(), delivered(4, mine), saveSuccess()}
                                                << mine << mine << qint64(4) << false << none;
        // The save started from revision 3 succeeds while the model still shows 3; the machine
        // moves to 3 + 1 = 4 with baseline mine on its own.
        QTest::newRow("success before the saved entry is shown: next revision, not the model's")
            << none << qint64(3) << old << Events{appear(), edit(mine), saveStart(), saveSuccess()} << mine << mine << qint64(4)
            << false << none;
        // Revision 5 arrives before success reports; the later success must not put "mine" back
        // over the adopted agent note.
        QTest::newRow("an agent's change after our save is adopted, not overwritten")
            << none << qint64(3) << old
            << Events{appear(), edit(mine), saveStart(), delivered(4, mine), delivered(5, agent), saveSuccess()} << agent << agent
            << qint64(5) << false << none;
        // Success moves the draft "mine!" to revision 4 with baseline mine; revision 5 then
        // changes that baseline, so it conflicts.
        QTest::newRow("an agent's change after our save, draft typed meanwhile: conflict")
            << none << qint64(3) << old
            << Events{appear(), edit(mine), saveStart(), edit(mine + u'!'), saveSuccess(), delivered(5, agent)}
            << mine + u'!' << mine << qint64(4) << true << OptionalDraft(draft(mine + u'!', 4, mine));
        // The text typed during the save stays unsaved and cached, now based on the saved note at
        // revision 4.
        QTest::newRow("typed during the save: still unsaved, on the new revision")
            << none << qint64(3) << old << Events{appear(), edit(mine), saveStart(), edit(mine + u'!'), delivered(4, mine), saveSuccess()}
            << mine + u'!' << mine << qint64(4) << false << OptionalDraft(draft(mine + u'!', 4, mine));
        QTest::newRow("failed save keeps the draft") << none << qint64(3) << old
                                                     << Events{appear(), edit(mine), saveStart(), saveFailure()} << mine << old
                                                     << qint64(3) << false << OptionalDraft(draft(mine, 3, old));
        QTest::newRow("saving an empty note") << none << qint64(3) << old
                                              << Events{appear(), edit(QString()), saveStart(), delivered(4, QString()), saveSuccess()}
                                              << QString() << QString() << qint64(4) << false << none;
        // The machine itself is left as it was, but the success drops the cached draft because its
        // text is exactly what was saved.
        QTest::newRow("pane gone during the save: the saved draft is dropped")
            << none << qint64(3) << old << Events{appear(), edit(mine), saveStart(), paneGone()} << mine << old << qint64(3)
            << false << none;
        // Only the text typed after the save started stays cached, rebased to 3 + 1 = 4 with the
        // saved note as baseline.
        QTest::newRow("pane gone, typed more: the rest is rebased on the saved note")
            << none << qint64(3) << old << Events{appear(), edit(mine), saveStart(), edit(mine + u'!'), paneGone()} << mine + u'!'
            << old << qint64(3) << false << OptionalDraft(draft(mine + u'!', 4, mine));
        // The save comes from an earlier pane of the cached draft; the entry already shows that
        // text at revision 4, so appear() sees the save as ours and drops the draft.
        QTest::newRow("reappearing while the save runs recognises it")
            << OptionalDraft(draft(mine, 3, old)) << qint64(4) << mine << Events{saveStart(), appear()} << mine << mine << qint64(4)
            << false << none;
        // The composition blocks adopting revision 4 but is no conflict, since the note still
        // equals its baseline.
        QTest::newRow("a composition counts as unsaved: no adopting under it")
            << none << qint64(3) << old << Events{appear(), composeStart(), delivered(4, agent)} << old << old << qint64(3)
            << false << none;
        QTest::newRow("composition cancelled: the rule runs again and adopts")
            << none << qint64(3) << old << Events{appear(), composeStart(), delivered(4, agent), composeEnd()} << agent << agent
            << qint64(4) << false << none;
        // The committed text arrives as an Edit before the composition ends, so the agent's change
        // finds a real draft and conflicts.
        QTest::newRow("composition committed after an agent's change: conflict")
            << none << qint64(3) << old << Events{appear(), composeStart(), delivered(4, agent), edit(old + u'你'), composeEnd()}
            << old + u'你' << old << qint64(3) << true << OptionalDraft(draft(old + u'你', 3, old));
        // The note did not change at revision 4, so the committed text is rebased onto revision 4.
        QTest::newRow("composition over an unchanged note: rebased")
            << none << qint64(3) << old << Events{appear(), composeStart(), delivered(4, old), edit(old + u'你'), composeEnd()}
            << old + u'你' << old << qint64(4) << false << OptionalDraft(draft(old + u'你', 4, old));
    }

    void events()
    {
        QFETCH(OptionalDraft, cachedBefore);
        QFETCH(qint64, revision);
        QFETCH(QString, stored);
        QFETCH(Events, events);
        // A fresh cache per row; the entry for id exists only when cachedBefore says so.
        NoteDraftMachine::Cache cache;
        if (cachedBefore)
            cache.insert(id, *cachedBefore);
        cache.insert(QStringLiteral("other"), draft(QStringLiteral("别的"), 1, QString()));
        // Always the stored state the machine last saw; Revision replaces it so later calls and
        // the final hasConflict use the latest entry.
        Stored entry{revision, stored};
        NoteDraftMachine machine(id);
        // The last started save; the success, failure and pane-gone events dereference it, so in
        // each row a SaveStart must come before them.
        std::optional<Save> started;
        for (const Event& event : events) {
            switch (event.kind) {
            case Event::Appear:
                machine.appear(entry, cache, started);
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
                break;
            case Event::SaveSuccess:
                machine.saveFinished(*started, true, entry, cache);
                break;
            case Event::SaveFailure:
                machine.saveFinished(*started, false, entry, cache);
                break;
            case Event::ComposeStart:
                machine.setComposing(true, entry, cache);
                break;
            case Event::ComposeEnd:
                machine.setComposing(false, entry, cache);
                break;
            case Event::PaneGone:
                NoteDraftMachine::saveFinishedElsewhere(id, *started, true, cache);
                break;
            }
        }
        QTEST(machine.note(), "note");
        QTEST(machine.baseline(), "baseline");
        QTEST(machine.revision(), "draftRevision");
        QTEST(machine.hasConflict(entry), "conflict");
        QFETCH(OptionalDraft, cachedAfter);
        const auto cached = cache.constFind(id);
        // The cache entry for id must exist exactly when the row expects a cached draft, and then
        // match in all three fields.
        QCOMPARE(cached != cache.constEnd(), cachedAfter.has_value());
        if (cachedAfter) {
            QCOMPARE(cached->text, cachedAfter->text);
            QCOMPARE(cached->revision, cachedAfter->revision);
            QCOMPARE(cached->baseline, cachedAfter->baseline);
        }
        // No row may change or drop the other entry's draft.
        QCOMPARE(cache.value(QStringLiteral("other")).text, QStringLiteral("别的"));
    }

    // Saving is possible only for an unsaved draft without a conflict, while nothing else saves and
    // the entry is not in the trash; a failed save can be tried again.
    void canSave()
    {
        NoteDraftMachine::Cache cache;
        NoteDraftMachine machine(id);
        const Stored entry{3, QStringLiteral("旧")};
        // appear() without a running save; the entry is clean, so nothing is saveable yet.
        machine.appear(entry, cache);
        QVERIFY(!machine.canSave(entry, false, false));
        machine.edit(QStringLiteral("新"), cache);
        QVERIFY(machine.canSave(entry, false, false));
        // Each of the two flags alone forbids saving an otherwise saveable draft.
        QVERIFY(!machine.canSave(entry, true, false));
        QVERIFY(!machine.canSave(entry, false, true));
        const Save save = machine.startSave();
        // A save carries the draft text and the revision it is based on, here "新" at 3.
        QCOMPARE(save, (Save{QStringLiteral("新"), 3}));
        machine.saveFinished(save, false, entry, cache);
        // A failed save keeps the draft, so saving is offered again.
        QVERIFY(machine.canSave(entry, false, false));
        const Stored changed{4, QStringLiteral("代理")};
        machine.revisionChanged(changed, cache);
        QVERIFY(machine.hasConflict(changed));
        // The conflict blocks saving until keepMine rebases the draft on revision 4.
        QVERIFY(!machine.canSave(changed, false, false));
        machine.keepMine(changed, cache);
        QVERIFY(machine.canSave(changed, false, false));
    }
};

QTEST_MAIN(NoteDraftMachineTest)
#include "tst_note_draft_machine.moc"
