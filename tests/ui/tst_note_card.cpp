// The personal-note card in the reading pane over a real model: drafts across entries, an agent's
// changes elsewhere in the entry and of the note itself, our own save, a save that outlives its pane,
// texts the plain-text read-back would change, and a composition during an agent's change.
#include "ReadingPaneTestTools.h"
#include "ui/common/ClickableDisclosure.h"
#include "ui/reading/ReadingButtons.h"
#include "ui/reading/ReadingColumn.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>

#include <QInputMethodEvent>
#include <QLabel>
#include <QTextBlock>
#include <QTextLayout>

using namespace ReadingPaneTestTools;
using ViewTestSupport::ViewFixture;

namespace {

// Two entries, "乙" (b, listed first) and "甲" (a), with the stored note `note` on a.
struct TwoEntries {
    // The fixture holds the model and the direct store; entries a and b are written to the store
    // before the model is started in open(), so they exist once the window first loads.
    ViewFixture fixture;
    QString a;
    QString b;
    // Set only by open(); show(), agentChanges() and card() all dereference it, so each of them
    // needs a successful open() first.
    std::unique_ptr<PaneWindow> window;

    // The default gives entry a a non-empty stored note; passing QString() gives it an empty note,
    // which readingModeDisclosure uses to get the placeholder.
    explicit TwoEntries(const QString& note = QStringLiteral("旧笔记"))
    {
        EntryDraft first = TestSupport::draft(QStringLiteral("甲"));
        first.id = QStringLiteral("a");
        first.personalNote = note;
        // The ids the store returns are kept and used for every later lookup, rather than the
        // requested "a" and "b".
        a = fixture.direct().create(first, QStringLiteral("mcp")).id;
        EntryDraft second = TestSupport::draft(QStringLiteral("乙"));
        second.id = QStringLiteral("b");
        b = fixture.direct().create(second, QStringLiteral("mcp")).id;
    }
    AppModel& model() { return fixture.model(); }
    // Starts the model and shows entry a.
    EntryDetailView* open()
    {
        // The model is started only here, so any change to the store before the window exists
        // belongs between construction and open().
        fixture.start();
        window = std::make_unique<PaneWindow>(model());
        // Returns nullptr when the window fails to show or entry a is never selected; the tests
        // QVERIFY the result rather than dereference it.
        if (!window->show() || !selectAndWait(model(), a))
            return nullptr;
        return waitForPane(window->host, a);
    }
    // Used to switch between the two entries; each call waits for a pane showing that id, which
    // may be a newly built one.
    EntryDetailView* show(const QString& id)
    {
        if (!selectAndWait(model(), id))
            return nullptr;
        return waitForPane(window->host, id);
    }
    // The agent changes entry a; the window picks it up. False when it never did.
    [[nodiscard]] bool agentChanges(const EntryPatch& patch)
    {
        // The update goes to the store directly, around the model; its revision is what the pane
        // must reach before this returns true.
        const qint64 revision = agentUpdate(fixture.direct(), a, patch).revision;
        // False either when the library refresh never calls back or when the pane never shows the
        // new revision.
        return AppTestSupport::await([&](std::function<void()> done) { model().refreshLibrary(done); })
               && AppTestSupport::ModelFixture::waitUntil(
                   [&] { return window->pane() && window->pane()->entry().revision == revision; });
    }
    // Looked up through the current pane on every call, because switching entries can replace the
    // pane and with it the card.
    NoteCard* card() const { return window->pane()->noteCard(); }
    // Checks the model's draft cache for entry a only; an entry there means an unsaved draft is
    // kept for a.
    bool cached() { return model().noteDrafts().cache().contains(a); }
};

// Returns the first visible NoteEditor among all descendants, or nullptr while none is visible;
// the caller retries inside QTRY_VERIFY.
NoteEditor* visibleNoteEditor(QWidget& window)
{
    for (NoteEditor* editor : window.findChildren<NoteEditor*>()) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

// Records every disclosure's expanded flag in findChildren order; two snapshots compare equal only
// if typing opened or closed none of them.
QList<bool> expandedStates(QWidget& window)
{
    QList<bool> states;
    for (ClickableDisclosure* disclosure : window.findChildren<ClickableDisclosure*>())
        states.append(disclosure->isExpanded());
    return states;
}

// With only a preedit string this starts or updates a composition without changing the text; an
// empty preedit plus a commit string ends it and inserts the committed text.
void compose(QWidget* editor, const QString& preedit, const QString& commit = {})
{
    QInputMethodEvent event(preedit, {});
    if (!commit.isEmpty())
        event.setCommitString(commit);
    // sendEvent delivers synchronously, so the editor's composing state and text can be checked on
    // the next line.
    QCoreApplication::sendEvent(editor, &event);
}

}

class NoteCardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An unsaved draft comes back with its marker after another entry was shown.
    void draftSurvivesSwitching()
    {
        TwoEntries world;
        EntryDetailView* pane = world.open();
        QVERIFY(pane);
        // A freshly shown pane whose note equals the stored one is clean: no marker and save
        // disabled.
        QVERIFY(!world.card()->isUnsaved());
        QVERIFY(!world.card()->unsavedMarker()->isVisible());
        QVERIFY(!world.card()->saveButton()->isEnabled());
        typeNote(pane, QStringLiteral("，补一句"));
        QVERIFY(world.card()->unsavedMarker()->isVisible());
        QVERIFY(world.card()->saveButton()->isEnabled());
        // The draft lives in the model's cache, keyed by entry id, so it outlives the pane; the
        // stored note is unchanged.
        QCOMPARE(world.model().noteDrafts().cache().value(world.a).text, QStringLiteral("旧笔记，补一句"));
        QVERIFY(world.show(world.b));
        // Showing b and then a again rebuilds the pane, and the text and marker come back from the
        // cache.
        pane = world.show(world.a);
        QVERIFY(pane);
        QCOMPARE(world.card()->editor()->text(), QStringLiteral("旧笔记，补一句"));
        QVERIFY(world.card()->unsavedMarker()->isVisible());
        // Typing back to the stored text drops the draft.
        world.card()->editor()->setFocus();
        world.card()->editor()->moveCursor(QTextCursor::End);
        // Four backspaces remove the four characters of "，补一句", leaving exactly the stored text,
        // which drops the draft from the cache.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(world.card()->editor(), Qt::Key_Backspace);
        QCOMPARE(world.card()->editor()->text(), QStringLiteral("旧笔记"));
        QVERIFY(!world.cached());
        QVERIFY(!world.card()->unsavedMarker()->isVisible());
    }

    // The agent changes the summary: the draft is rebased and saves over the latest revision.
    void agentChangeElsewhereRebases()
    {
        TwoEntries world;
        EntryDetailView* pane = world.open();
        QVERIFY(pane);
        typeNote(pane, QStringLiteral("！"));
        // The summary patch raises the revision but leaves the note alone, so the draft is moved
        // onto the new revision instead of conflicting.
        QVERIFY(world.agentChanges(summaryPatch(QStringLiteral("代理改了解释。"))));
        // The refresh keeps the same pane object, so the typed draft is still in it.
        QCOMPARE(world.window->pane(), pane);
        QVERIFY(!world.card()->hasConflict());
        QVERIFY(!world.card()->conflictBlock()->isVisible());
        QCOMPARE(world.card()->machine().revision(), pane->entry().revision);
        QVERIFY(world.card()->saveButton()->isEnabled());
        AppTestSupport::ToastLog toasts(world.model());
        world.card()->saveButton()->click();
        QTRY_COMPARE(toasts.texts(), QStringList{QStringLiteral("留下了你的理解")});
        // After the save the store holds both our note and the agent's summary: saving over the
        // latest revision did not roll back the summary.
        QCOMPARE(world.fixture.direct().entry(world.a).content.personalNote, QStringLiteral("旧笔记！"));
        QCOMPARE(world.fixture.direct().entry(world.a).content.summary, QStringLiteral("代理改了解释。"));
    }

    // The agent changes the note under a draft: conflict, save disabled; each choice settles it.
    void agentChangesTheNote()
    {
        TwoEntries world;
        EntryDetailView* pane = world.open();
        QVERIFY(pane);
        typeNote(pane, QStringLiteral("我的"));
        // Clearing the note makes it differ from the draft's baseline "旧笔记", which is what makes
        // it a conflict.
        QVERIFY(world.agentChanges(notePatch(QString())));
        QVERIFY(world.card()->hasConflict());
        QVERIFY(world.card()->conflictBlock()->isVisible());
        QVERIFY(!world.card()->saveButton()->isEnabled());
        // The latest version is expanded before the screenshot so the shot shows the agent's note.
        world.card()->latestDisclosure()->header()->click();
        QVERIFY(world.card()->latestDisclosure()->isExpanded());
        ViewTestSupport::saveShot(world.window->host, QStringLiteral("reading-conflict"));
        QVERIFY(ViewTestSupport::toolTipShown(world.card()->keepMineButton()).contains(QStringLiteral("核对后再次保存")));
        // Taking the latest adopts the agent's empty note; the draft is discarded, so nothing
        // stays cached.
        world.card()->useLatestButton()->click();
        QCOMPARE(world.card()->editor()->text(), QString());
        QVERIFY(!world.card()->isUnsaved());
        QVERIFY(!world.cached());
        QVERIFY(!world.card()->conflictBlock()->isVisible());

        // Second round: a new draft over the now empty note, then an agent note; keeping the draft
        // moves its baseline to the agent's note, so save is enabled again and writes the draft.
        typeNote(pane, QStringLiteral("我的草稿"));
        QVERIFY(world.agentChanges(notePatch(QStringLiteral("代理的笔记"))));
        QVERIFY(world.card()->hasConflict());
        world.card()->keepMineButton()->click();
        QVERIFY(!world.card()->hasConflict());
        QVERIFY(world.card()->saveButton()->isEnabled());
        QCOMPARE(world.card()->editor()->text(), QStringLiteral("我的草稿"));
        AppTestSupport::ToastLog toasts(world.model());
        world.card()->saveButton()->click();
        QTRY_COMPARE(toasts.texts(), QStringList{QStringLiteral("留下了你的理解")});
        QCOMPARE(world.fixture.direct().entry(world.a).content.personalNote, QStringLiteral("我的草稿"));
        QVERIFY(!world.card()->isUnsaved());
    }

    void latestStartsClosed_data()
    {
        QTest::addColumn<bool>("keepMine");
        QTest::newRow("after keeping the draft") << true;
        QTest::newRow("after taking the latest") << false;
    }
    // "查看最新理解" left open in one conflict is closed again when the next conflict comes.
    void latestStartsClosed()
    {
        // Each row ends the first conflict a different way; both must still leave the disclosure
        // closed when the second conflict arrives.
        QFETCH(bool, keepMine);
        TwoEntries world;
        EntryDetailView* pane = world.open();
        QVERIFY(pane);
        typeNote(pane, QStringLiteral("我的"));
        QVERIFY(world.agentChanges(notePatch(QStringLiteral("代理的第一版"))));
        QVERIFY(world.card()->hasConflict());
        QVERIFY(!world.card()->latestDisclosure()->isExpanded());
        world.card()->latestDisclosure()->header()->click();
        QVERIFY(world.card()->latestDisclosure()->isExpanded());
        if (keepMine) {
            world.card()->keepMineButton()->click();
        } else {
            world.card()->useLatestButton()->click();
            // Taking the latest leaves the card clean, and a conflict needs an unsaved draft, so
            // more text is typed before the agent's second change.
            typeNote(pane, QStringLiteral("，我的"));
        }
        QVERIFY(!world.card()->hasConflict());
        QVERIFY(world.agentChanges(notePatch(QStringLiteral("代理的第二版"))));
        QVERIFY(world.card()->hasConflict());
        QVERIFY(world.card()->conflictBlock()->isVisible());
        QVERIFY(!world.card()->latestDisclosure()->isExpanded());
    }

    void lineBreaksOfAnotherProgram_data()
    {
        QTest::addColumn<QString>("note");
        // Each row stores line breaks other than a plain LF, written straight into the store so
        // the editor never touched them.
        QTest::newRow("CR LF") << QStringLiteral("第一行\r\n第二行");
        QTest::newRow("CR") << QStringLiteral("第一行\r第二行");
        QTest::newRow("U+2029") << QStringLiteral("第一行\u2029第二行");
        QTest::newRow("mixed, at the end") << QStringLiteral("一\r\n二\u2029三\r\n");
    }
    // A stored note whose line breaks the editor writes otherwise: typing a character and deleting it
    // again leaves the note clean, and nothing is rewritten.
    void lineBreaksOfAnotherProgram()
    {
        QFETCH(QString, note);
        TwoEntries world(note);
        EntryDetailView* pane = world.open();
        QVERIFY(pane);
        // Remembered to prove at the end that the click on the disabled save button wrote no new
        // revision.
        const qint64 revision = world.fixture.direct().entry(world.a).revision;
        QVERIFY(!world.card()->isUnsaved());
        typeNote(pane, QStringLiteral("x"));
        QVERIFY(world.card()->isUnsaved());
        QVERIFY(world.card()->saveButton()->isEnabled());
        QTest::keyClick(world.card()->editor(), Qt::Key_Backspace);
        // Typing and deleting one character returns to a clean state even though the stored line
        // breaks differ from what the editor would write.
        QVERIFY(!world.card()->isUnsaved());
        QVERIFY(!world.card()->unsavedMarker()->isVisible());
        QVERIFY(!world.card()->saveButton()->isEnabled());
        QVERIFY(!world.cached());
        world.card()->saveButton()->click();
        // Waiting for saves to settle makes sure no save ran in the background before the revision
        // and the exact note are compared.
        QVERIFY(waitUntilSaved(world.model()));
        QCOMPARE(world.fixture.direct().entry(world.a).revision, revision);
        QCOMPARE(world.fixture.direct().entry(world.a).content.personalNote, note);
    }

    // Our own save is never shown as a conflict, also while the model shows the saved entry before the
    // save reports back.
    void ownSaveIsNoConflict()
    {
        TwoEntries world;
        EntryDetailView* pane = world.open();
        QVERIFY(pane);
        typeNote(pane, QStringLiteral("，补充"));
        int conflicts = 0;
        int changes = 0;
        // The pane is the connection's context, so the counter stops when the pane is destroyed;
        // every model change during the save is checked for a conflict shown at that moment.
        QObject::connect(&world.model(), &AppModel::changed, pane, [&] {
            ++changes;
            if (world.window->pane() && world.window->pane()->noteCard()->hasConflict())
                ++conflicts;
        });
        AppTestSupport::ToastLog toasts(world.model());
        world.card()->saveButton()->click();
        // The button is disabled at once, before the save reports back.
        QVERIFY(!world.card()->saveButton()->isEnabled());
        QTRY_COMPARE(toasts.texts(), QStringList{QStringLiteral("留下了你的理解")});
        QVERIFY(waitUntilSaved(world.model()));
        // More than two model changes means the check also ran on the intermediate states of the
        // save, not only the final one.
        QVERIFY(changes > 2);
        QCOMPARE(conflicts, 0);
        QCOMPARE(world.window->pane(), pane);
        QVERIFY(!world.card()->isUnsaved());
        QVERIFY(!world.cached());
        // The card now stands on the revision the save produced in the store.
        QCOMPARE(world.card()->machine().revision(), world.fixture.direct().entry(world.a).revision);
        QCOMPARE(world.fixture.direct().entry(world.a).content.personalNote, QStringLiteral("旧笔记，补充"));
    }

    // Switching to another entry while the save runs, and back: clean.
    void switchingDuringTheSave()
    {
        TwoEntries world;
        EntryDetailView* pane = world.open();
        QVERIFY(pane);
        typeNote(pane, QStringLiteral("，补充"));
        AppTestSupport::ToastLog toasts(world.model());
        world.card()->saveButton()->click();
        // Selecting b right after the click, without waiting, takes pane a away while its save is
        // still running.
        world.model().select(world.b);
        QTRY_COMPARE(toasts.texts(), QStringList{QStringLiteral("留下了你的理解")});
        QVERIFY(waitUntilSaved(world.model()));
        // Going through b and back to a yields a freshly built pane that must find neither a
        // leftover draft nor a conflict.
        QVERIFY(world.show(world.b));
        QVERIFY(world.show(world.a));
        QVERIFY(!world.card()->isUnsaved());
        QVERIFY(!world.card()->hasConflict());
        QVERIFY(!world.cached());
        QCOMPARE(world.card()->editor()->text(), QStringLiteral("旧笔记，补充"));
    }

    // Texts that QTextEdit's plain read-back would change open clean, and an edit keeps them.
    void exactTexts()
    {
        // The note mixes a no-break space, a U+2028 line separator and CR LF; opening it must not
        // count as an edit.
        TwoEntries world(QStringLiteral("甲\u00A0乙\u2028丙\r\n丁"));
        EntryDetailView* pane = world.open();
        QVERIFY(pane);
        QVERIFY(!world.card()->isUnsaved());
        QVERIFY(!world.card()->saveButton()->isEnabled());
        typeNote(pane, QStringLiteral("x"));
        AppTestSupport::ToastLog toasts(world.model());
        world.card()->saveButton()->click();
        QTRY_COMPARE(toasts.texts(), QStringList{QStringLiteral("留下了你的理解")});
        // After an edit the no-break space and U+2028 are kept, the CR LF is written as a single
        // LF, and "x" is appended at the end.
        QCOMPARE(world.fixture.direct().entry(world.a).content.personalNote, QStringLiteral("甲\u00A0乙\u2028丙\n丁x"));
    }

    // A composition in progress survives an agent's change of the note and, committed, ends in a
    // conflict instead of overwriting the agent's note.
    void compositionDuringAnAgentChange()
    {
        TwoEntries world;
        EntryDetailView* pane = world.open();
        QVERIFY(pane);
        NoteEditor* editor = world.card()->editor();
        // Focus and a cursor at the end are needed for the input method event to reach the editor
        // and extend the note there.
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        compose(editor, QStringLiteral("ni"));
        // A preedit alone sets the composing state but leaves the editor's text at the stored
        // note.
        QVERIFY(editor->composing());
        QVERIFY(world.agentChanges(notePatch(QStringLiteral("代理的笔记"))));
        // The agent's change does not touch the composition: the preedit stays in the block's
        // layout, the text is not replaced, and there is no conflict yet because the text still
        // equals the baseline.
        QCOMPARE(editor->textCursor().block().layout()->preeditAreaText(), QStringLiteral("ni"));
        QCOMPARE(editor->text(), QStringLiteral("旧笔记"));
        QVERIFY(!world.card()->hasConflict());
        // Committing "你" with an empty preedit ends the composition; the text now differs from a
        // baseline the agent has changed, so it conflicts and the store keeps the agent's note.
        compose(editor, QString(), QStringLiteral("你"));
        QCOMPARE(editor->text(), QStringLiteral("旧笔记你"));
        QVERIFY(world.card()->hasConflict());
        QVERIFY(!world.card()->saveButton()->isEnabled());
        QCOMPARE(world.fixture.direct().entry(world.a).content.personalNote, QStringLiteral("代理的笔记"));
    }

    void readingModeKeepsTheFocus_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("typing a draft") << QStringLiteral("idea");
        // The empty row checks that focus alone, with no draft typed, is enough to keep the keys
        // in the editor.
        QTest::newRow("only focused") << QString();
    }
    // Ctrl+Shift+L while the note editor has the focus: the focus stays in the editor, in and out of
    // reading mode, so the next keys go on writing the note (Space too) and open or close nothing.
    void readingModeKeepsTheFocus()
    {
        QFETCH(QString, typed);
        TwoEntries world;
        world.fixture.start();
        // A full MainWindow is used rather than PaneWindow, so that the Ctrl+Shift+L shortcut can
        // toggle reading mode.
        MainWindow window(world.model());
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(selectAndWait(world.model(), world.a));
        NoteEditor* editor = nullptr;
        // The assignment sits inside QTRY_VERIFY so the lookup is retried until an editor becomes
        // visible.
        QTRY_VERIFY((editor = visibleNoteEditor(window)) != nullptr);
        // A mouse focus reason stands for a click into the editor before the shortcut is pressed.
        editor->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(editor->hasFocus());
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, typed);
        QString expected = QStringLiteral("旧笔记") + typed;
        QCOMPARE(editor->text(), expected);

        // The first pass enters reading mode and the second leaves it; the editor text accumulates
        // across both passes.
        for (const bool readingMode : {true, false}) {
            // Keys go to whatever widget has focus, as they would from a real keyboard, so a focus
            // change would send them elsewhere.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
            QTRY_COMPARE(world.model().isReadingMode(), readingMode);
            // Pending layout requests from the mode switch are flushed so that focus is checked
            // after the relayout.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCOMPARE(QApplication::focusWidget(), editor);
            QVERIFY(editor->isVisible());
            const QList<bool> disclosures = expandedStates(window);
            // The space in "ab c" must be typed into the note and must not toggle any disclosure,
            // which the snapshot comparison checks.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab c"));
            expected += QStringLiteral("ab c");
            QCOMPARE(editor->text(), expected);
            QCOMPARE(expandedStates(window), disclosures);
            if (readingMode && !typed.isEmpty())
                ViewTestSupport::saveShot(window, QStringLiteral("reading-mode-typing"));
        }
    }

    // In reading mode the note sits in "我的理解", open by itself for an unsaved draft.
    void readingModeDisclosure()
    {
        // Braces with an empty QString give entry a no note, so the editor shows its placeholder.
        TwoEntries world{QString()};
        EntryDetailView* pane = world.open();
        QVERIFY(pane);
        ViewTestSupport::saveShot(world.window->host, QStringLiteral("reading-placeholder"));
        // The placeholder may be hidden when the editor already has focus, so either state is
        // accepted.
        QVERIFY(world.card()->editor()->isPlaceholderShown() || world.card()->editor()->hasFocus());
        typeNote(pane, QStringLiteral("draft"));
        QVERIFY(world.show(world.b));
        // Reading mode is turned on while b is shown, so pane a is built directly in reading mode
        // with a cached draft.
        world.model().setReadingMode(true);
        pane = world.show(world.a);
        QVERIFY(pane);
        // The disclosure becomes visible only after the pane is laid out, hence the retry; it must
        // be expanded by itself because a draft exists.
        QTRY_VERIFY(pane->column()->noteDisclosure()->isVisible());
        QVERIFY(pane->column()->noteDisclosure()->isExpanded());
        QVERIFY(pane->column()->unsavedMarker()->isVisible());
        QVERIFY(world.card()->isVisible());
    }
};

QTEST_MAIN(NoteCardTest)
#include "tst_note_card.moc"
