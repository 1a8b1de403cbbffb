// The entry editor sheet: what it opens with, saving new and existing entries, refusals, the saving
// state, closing during a save, the keys, keeping untouched texts exactly, its geometry and its shots.
#include "EditorTestSupport.h"
#include "AppModelProbe.h"
#include "ui/common/ClickableDisclosure.h"
#include "ui/editor/EditorFields.h"
#include "ui/editor/RelationChip.h"
#include "ui/editor/RelationPicker.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace EditorTestSupport;
using AppTestSupport::ModelFixture;
using ViewTestSupport::ViewFixture;

namespace {

const QString agent = u"mcp"_s;

// Searches recursively with findChildren, so any QLabel at any depth below root counts, but only
// labels that already exist; fields inside a closed group are not found (see opensANewEntry).
bool hasLabel(const QWidget* root, const QString& text)
{
    const QList<QLabel*> labels = root->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) { return label->text() == text; });
}

// The cast to QAbstractButton lets the same lookup find both the kind radio buttons and the push
// buttons by name.
QAbstractButton* button(const QWidget* root, const QString& name)
{
    return named<QAbstractButton>(root, name);
}

// Reads the store directly rather than the model's loaded page, with an empty text query capped at
// 200; the tests that call it store at most one entry, so the cap never cuts the count.
qsizetype entryCount(DictionaryStore& store)
{
    return store.list(LibraryQuery::withText(QString(), 200)).entries.size();
}

// Fills the two fields that saving needs.
void fillRequired(EntryEditor* sheet, const QString& title = u"新概念"_s)
{
    // Title and summary are the fields the save button waits on: opensANewEntry shows it disabled
    // on a blank sheet, and the "return while disabled" row of keys leaves them empty.
    type(lineField(sheet, u"概念名称"_s), title);
    type(textField(sheet, u"一句话懂了"_s), u"用一句话说清楚。"_s);
}

void clickSave(EntryEditor* sheet)
{
    // A mouse click on the save button itself, so the key routing checked in keys plays no part in
    // the tests that use it.
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
}

// The content of a stored entry with every field filled.
EntryDraft fullDraft(const QString& title)
{
    // Every optional field gets its own non-empty value, so a field lost or swapped on load or
    // save shows as a mismatch; kind is Comparison rather than the new-entry default Concept for
    // the same reason.
    EntryDraft draft = TestSupport::draft(title, u"沿着层与层之间传递的那条主干。"_s);
    draft.english = u"Residual Stream"_s;
    // Two aliases, which the sheet shows as the single line "A, B" (opensAnExistingEntry).
    draft.aliases = {u"A"_s, u"B"_s};
    draft.analogy = u"像一条传送带。"_s;
    draft.details = u"每一层读它、写它。"_s;
    draft.caveat = u"传送带不会自己计算。"_s;
    draft.category = u"模型内部"_s;
    draft.kind = EntryKind::Comparison;
    draft.sourceTitle = u"一篇文章"_s;
    draft.sourceURL = u"https://example.org/residual"_s;
    draft.sourceExcerpt = u"当时读到的一段话。"_s;
    draft.personalNote = u"讲给别人听：主干道。"_s;
    return draft;
}

}

// Each slot builds its own ViewFixture, so no library, model or sheet carries over between tests;
// OpenSheet opens the sheet over a started model, blank or with an entry given as its second
// argument.
class EntryEditorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new entry: the new-entry header, "未分类", "单个概念", and "手动收录" inside the closed "来源与原文"
    // (whose fields are not even built yet); the title field has the focus; only "保存词条" answers Return.
    void opensANewEntry()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        OpenSheet sheet(model);
        QVERIFY(sheet.shown());

        // Fixed size: the size equals the two constants and the minimum equals the maximum, so the
        // sheet cannot be resized.
        QCOMPARE(sheet->size(), QSize(EntryEditor::sheetWidth, EntryEditor::sheetHeight));
        QCOMPARE(sheet->minimumSize(), sheet->maximumSize());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QVERIFY(hasLabel(sheet.editor(), u"收录一个新概念"_s));
        QVERIFY(hasLabel(sheet.editor(), u"先写一句大白话，其他细节可以慢慢补。"_s));
        QCOMPARE(lineField(sheet.editor(), u"分类"_s)->text(), u"未分类"_s);
        QCOMPARE(lineField(sheet.editor(), u"概念名称"_s)->text(), QString());
        QCOMPARE(lineField(sheet.editor(), u"同义词 / 别名"_s)->text(), QString());
        QVERIFY(button(sheet.editor(), u"单个概念"_s)->isChecked());
        QVERIFY(!button(sheet.editor(), u"对比学习单元"_s)->isChecked());
        // No id in the draft, so saving creates an entry instead of updating one.
        QVERIFY(!sheet->draft().id);
        QVERIFY(sheet->draft().relatedIDs.isEmpty());

        QVERIFY(!sheet->detailsGroup()->isExpanded());
        QVERIFY(!sheet->sourceGroup()->isExpanded());
        // Taken while both groups are still closed, so the shot shows the collapsed sheet.
        ViewTestSupport::saveShot(*sheet.editor(), u"entry-editor-new"_s);
        // A closed group has not built its fields yet, so both lookups return null; the draft
        // still holds the default source title "手动收录".
        QVERIFY(!lineField(sheet.editor(), u"来源名称"_s));
        QVERIFY(!textField(sheet.editor(), u"再深一层"_s));
        QCOMPARE(sheet->draft().sourceTitle, u"手动收录"_s);
        // Expanding builds the source fields, which then show the draft's default source title.
        expand(sheet->sourceGroup());
        QVERIFY(sheet->sourceGroup()->isExpanded());
        QCOMPARE(lineField(sheet.editor(), u"来源名称"_s)->text(), u"手动收录"_s);
        QCOMPARE(lineField(sheet.editor(), u"来源链接"_s)->text(), QString());

        QPushButton* save = sheet->saveButton();
        QCOMPARE(save->text(), u"保存词条"_s);
        // Disabled until the required fields are filled, yet already the default button, so Return
        // goes to it as soon as it is enabled.
        QVERIFY(!save->isEnabled());
        QVERIFY(save->isDefault());
        // A QPushButton inside a QDialog is autoDefault unless told otherwise, and an autoDefault
        // button that takes focus becomes the default; every other button must therefore have both
        // flags off, or it could take Return away from "保存词条".
        for (QPushButton* other : sheet->findChildren<QPushButton*>()) {
            if (other != save)
                QVERIFY2(!other->autoDefault() && !other->isDefault(), qPrintable(other->text()));
        }
        // Polled instead of checked once, so focus given after shown() returns still counts.
        QTRY_COMPARE(QApplication::focusWidget(), lineField(sheet.editor(), u"概念名称"_s));

        // Screen readers can name every control of the sheet; none is a check box.
        for (QWidget* control : sheet->findChildren<QWidget*>()) {
            // Only buttons, line edits and NoteEditors are checked; labels, layouts and containers
            // are skipped.
            if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QLineEdit*>(control)
                && !qobject_cast<NoteEditor*>(control))
                continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY(accessible);
            // The class name identifies a control without an accessible name in the failure
            // message.
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), control->metaObject()->className());
            QVERIFY2(accessible->role() != QAccessible::CheckBox, qPrintable(accessible->text(QAccessible::Name)));
        }

        // The kind options are radio buttons; pressing one through the accessibility interface chooses it.
        QAccessibleInterface* comparison = QAccessible::queryAccessibleInterface(button(sheet.editor(), u"对比学习单元"_s));
        QCOMPARE(comparison->role(), QAccessible::RadioButton);
        QVERIFY(!comparison->state().checked);
        QVERIFY(comparison->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // The draft's kind is polled, since the change made by the press may arrive after doAction
        // returns.
        comparison->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(sheet->draft().kind, EntryKind::Comparison);
        QVERIFY(comparison->state().checked);
    }

    // An existing entry opens with its own values, the alias line "A, B", its relations' titles and the
    // revising header.
    void opensAnExistingEntry()
    {
        ViewFixture fixture;
        // The related entry is created first, so its id exists when the second draft lists it in
        // relatedIDs.
        const Entry related = fixture.direct().create(TestSupport::draft(u"注意力"_s), agent);
        EntryDraft draft = fullDraft(u"残差流"_s);
        draft.relatedIDs = {related.id};
        const Entry entry = fixture.direct().create(draft, agent);
        AppModel& model = fixture.start();
        // Waits until the model has loaded the single relation of the selected entry before the
        // sheet is opened from it.
        model.select(entry.id);
        QTRY_COMPARE(model.relatedEntries().size(), 1);

        // Opened from the model's selected entry, not from the create() result, so the sheet sees
        // the entry as the model loaded it.
        OpenSheet sheet(model, model.selectedEntry());
        QVERIFY(sheet.shown());
        EntryEditor* editor = sheet.editor();
        QVERIFY(hasLabel(editor, u"给理解一个新版本"_s));
        QVERIFY(hasLabel(editor, u"这次修改会保留在变更历史里。"_s));
        QCOMPARE(lineField(editor, u"概念名称"_s)->text(), u"残差流"_s);
        QCOMPARE(lineField(editor, u"英文名称"_s)->text(), u"Residual Stream"_s);
        QCOMPARE(lineField(editor, u"分类"_s)->text(), u"模型内部"_s);
        // The stored list {"A", "B"} is joined with ", " into the single-line field.
        QCOMPARE(lineField(editor, u"同义词 / 别名"_s)->text(), u"A, B"_s);
        QCOMPARE(textField(editor, u"一句话懂了"_s)->text(), draft.summary);
        QCOMPARE(textField(editor, u"打个比方"_s)->text(), draft.analogy);
        QCOMPARE(textField(editor, u"我自己的理解"_s)->text(), draft.personalNote);
        QVERIFY(button(editor, u"对比学习单元"_s)->isChecked());
        // The draft keeps the entry's id, which makes the save an update of this entry.
        QCOMPARE(*editor->draft().id, entry.id);
        // Enabled at once, because title and summary are already filled.
        QVERIFY(editor->saveButton()->isEnabled());

        const QList<RelationChip*> chips = editor->relationPicker()->chips();
        QCOMPARE(chips.size(), 1);
        QCOMPARE(chips.first()->title(), u"注意力"_s);

        // The details and source fields only exist once their groups are expanded.
        expand(editor->detailsGroup());
        expand(editor->sourceGroup());
        QCOMPARE(textField(editor, u"再深一层"_s)->text(), draft.details);
        QCOMPARE(textField(editor, u"比喻的边界"_s)->text(), draft.caveat);
        QCOMPARE(lineField(editor, u"来源名称"_s)->text(), draft.sourceTitle);
        QCOMPARE(lineField(editor, u"来源链接"_s)->text(), draft.sourceURL);
        QCOMPARE(textField(editor, u"原文或笔记摘录"_s)->text(), draft.sourceExcerpt);

        ViewTestSupport::saveShot(*editor, u"entry-editor-existing"_s);
        auto* scroll = editor->findChild<QScrollArea*>();
        // Scrolls the source group into view with a 200-pixel vertical margin, so the second shot
        // shows the lower groups.
        scroll->ensureWidgetVisible(editor->sourceGroup(), 0, 200);
        ViewTestSupport::saveShot(*editor, u"entry-editor-existing-groups"_s);
    }

    // A new entry is created with the typed texts and the cleaned alias list, the sheet closes, and the
    // entry is selected; written while a collection is open, it joins that collection at its end.
    void savesANewEntry()
    {
        ViewFixture fixture;
        // Two entries placed in one collection; their ids are returned in order and are the
        // members the new entry must follow.
        const QStringList members = AppTestSupport::addEntries(fixture.direct(), 2, u"c"_s, u"读书笔记"_s);
        const QString collectionID = fixture.direct().collections(false).first().id;
        AppModel& model = fixture.start();
        // With this collection as the current section, a new entry joins it on save.
        model.setSection(LibrarySection::collection(collectionID));
        // Waits for the section's load to finish with a selection in place, so the selection
        // change made by the save can be seen.
        QTRY_VERIFY(!model.isLoading() && model.selectedID());

        OpenSheet sheet(model);
        QVERIFY(sheet.shown());
        // Typed with a space on each side; the created title is "新概念", so the title is trimmed on
        // save.
        fillRequired(sheet.editor(), u" 新概念 "_s);
        // ASCII and full-width commas, blanks and empty items mixed: the result {甲, 乙, 丙} shows
        // both comma kinds split, spaces trimmed and empty items dropped.
        type(lineField(sheet.editor(), u"同义词 / 别名"_s), u",  甲 ，乙,,丙  ，"_s);
        QVERIFY(sheet->saveButton()->isEnabled());
        QSignalSpy finished(sheet.editor(), &QDialog::finished);
        clickSave(sheet.editor());

        // The save runs asynchronously, so finished is polled; it must come once, with Accepted.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QVERIFY(!sheet->isVisible());
        QVERIFY(model.selectedEntry());
        const Entry created = *model.selectedEntry();
        QCOMPARE(created.title(), u"新概念"_s);
        QCOMPARE(created.content.aliases, (QStringList{u"甲"_s, u"乙"_s, u"丙"_s}));
        QCOMPARE(created.content.category, u"未分类"_s);
        QCOMPARE(created.content.sourceTitle, u"手动收录"_s);
        QCOMPARE(created.content.kind, EntryKind::Concept);
        // The model's copy of the new entry equals what the store holds.
        QCOMPARE(fixture.direct().entry(created.id).content, created.content);
        // The new id is appended after the two existing members.
        QCOMPARE(fixture.direct().collections(false).first().entryIDs, members + QStringList{created.id});
        QVERIFY(!model.editorPresented());  // the sheet never touches the window's flag
    }

    // An existing entry is updated with every changed field against the revision it was opened at.
    void savesAnExistingEntry()
    {
        ViewFixture fixture;
        const Entry entry = fixture.direct().create(fullDraft(u"残差流"_s), agent);
        AppModel& model = fixture.start();
        OpenSheet sheet(model, entry);
        QVERIFY(sheet.shown());

        NoteEditor* summary = textField(sheet.editor(), u"一句话懂了"_s);
        // The cursor moves to the end, so the typed sentence is appended to the stored summary
        // instead of being inserted at its start.
        summary->moveCursor(QTextCursor::End);
        type(summary, u"再补一句。"_s);
        // Switches the kind from fullDraft's Comparison back to Concept.
        QTest::mouseClick(button(sheet.editor(), u"单个概念"_s), Qt::LeftButton);
        QLineEdit* category = lineField(sheet.editor(), u"分类"_s);
        // Selecting all first makes the typed text replace "模型内部".
        category->selectAll();
        type(category, u"基础"_s);
        clickSave(sheet.editor());
        QTRY_VERIFY(!sheet->isVisible());
        QCOMPARE(sheet->result(), int(QDialog::Accepted));

        const Entry saved = fixture.direct().entry(entry.id);
        // Exactly one new revision: one update, made against the revision the sheet was opened at.
        QCOMPARE(saved.revision, entry.revision + 1);
        QCOMPARE(saved.content.summary, entry.content.summary + u"再补一句。"_s);
        QCOMPARE(saved.content.kind, EntryKind::Concept);
        QCOMPARE(saved.content.category, u"基础"_s);
        // The untouched aliases stay as stored.
        QCOMPARE(saved.content.aliases, entry.content.aliases);
        // The newest history record names "desktop", unlike the "mcp" writes the test makes
        // through the store.
        QCOMPARE(fixture.direct().history(entry.id, 1).first().actor, u"desktop"_s);
        QCOMPARE(model.selectedEntry()->revision, saved.revision);
    }

    // A refused save (a title another entry has, or an outside write since the sheet opened) leaves the
    // sheet open with every field as typed; the alias list in the draft is already cleaned.
    void refusedSaveKeepsTheSheet_data()
    {
        // outsideWrite chooses how the save is refused; error is the exact message the model must
        // report.
        QTest::addColumn<bool>("outsideWrite");
        QTest::addColumn<QString>("error");
        QTest::newRow("duplicate title") << false << u"“注意力”已经在词库里了，可以给原词条补充解释。"_s;
        QTest::newRow("agent wrote after opening") << true
                                                   << u"词条已在其他窗口或 Agent 中被修改。请刷新后重试，避免覆盖新内容。"_s;
    }
    void refusedSaveKeepsTheSheet()
    {
        QFETCH(bool, outsideWrite);
        QFETCH(QString, error);
        ViewFixture fixture;
        // An entry titled "注意力" exists, so renaming the opened entry to it collides.
        fixture.direct().create(TestSupport::draft(u"注意力"_s), agent);
        const Entry entry = fixture.direct().create(fullDraft(u"残差流"_s), agent);
        AppModel& model = fixture.start();
        OpenSheet sheet(model, entry);
        QVERIFY(sheet.shown());
        EntryEditor* editor = sheet.editor();

        QLineEdit* title = lineField(editor, u"概念名称"_s);
        if (outsideWrite) {
            // Updated through the store against the revision the sheet holds: the store moves to
            // revision r+1 while the sheet still saves against r, and a trailing space typed into
            // the title gives the sheet a change to save.
            EntryPatch patch;
            patch.caveat = u"Agent 补充的边界。"_s;
            fixture.direct().update(entry.id, patch, entry.revision, agent);
            title->end(false);
            type(title, u" "_s);
        } else {
            // Replaces the title with the other entry's title.
            title->selectAll();
            type(title, u"注意力"_s);
        }
        const QString typedTitle = title->text();
        QLineEdit* aliases = lineField(editor, u"同义词 / 别名"_s);
        aliases->selectAll();
        // Typed with spaces and a full-width comma; the field keeps this text while the draft
        // holds the cleaned {甲, 乙}.
        type(aliases, u" 甲 ，乙, "_s);
        NoteEditor* note = textField(editor, u"我自己的理解"_s);
        note->moveCursor(QTextCursor::End);
        type(note, u"\n还没存下的想法"_s);
        const QString typedNote = note->text();

        QSignalSpy saving(&model, &AppModel::isSavingChanged);
        clickSave(editor);
        // The error is polled because the refusal arrives asynchronously; the saving state must
        // then end.
        QTRY_COMPARE(model.error(), std::optional<QString>(error));
        QTRY_VERIFY(!model.isSaving());
        QVERIFY(editor->isVisible());
        QCOMPARE(title->text(), typedTitle);
        QCOMPARE(aliases->text(), u" 甲 ，乙, "_s);
        QCOMPARE(note->text(), typedNote);
        QCOMPARE(editor->draft().title, typedTitle);
        QCOMPARE(editor->draft().personalNote, typedNote);
        QCOMPARE(editor->draft().aliases, (QStringList{u"甲"_s, u"乙"_s}));
        QCOMPARE(editor->saveButton()->text(), u"保存词条"_s);
        QVERIFY(editor->saveButton()->isEnabled());
        // The stored title is unchanged, so nothing from the refused save reached the store.
        QCOMPARE(fixture.direct().entry(entry.id).content.title, u"残差流"_s);
    }

    // "正在保存…" and disabled while a change is being saved, also one the sheet did not start (Return
    // then does nothing); "保存词条" again afterwards.
    void showsTheSavingState()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        OpenSheet sheet(model);
        QVERIFY(sheet.shown());
        EntryEditor* editor = sheet.editor();
        fillRequired(editor);
        QPushButton* save = editor->saveButton();
        {
            // The probe keeps the model in the saving state for this block without the sheet
            // having started a save; leaving the block ends it, and the button reads "保存词条" again.
            AppModelProbe busy(model, AppModelProbe::Flag::Saving);
            QCOMPARE(save->text(), u"正在保存…"_s);
            QVERIFY(!save->isEnabled());
            QCOMPARE(save->accessibleName(), u"正在保存…"_s);
            // Return in the title while saving must not start a save: the store still holds no
            // entry afterwards.
            QTest::keyClick(lineField(editor, u"概念名称"_s), Qt::Key_Return);
            ViewTestSupport::saveShot(*editor, u"entry-editor-saving"_s);
        }
        QCOMPARE(save->text(), u"保存词条"_s);
        QVERIFY(save->isEnabled());
        QCOMPARE(entryCount(fixture.direct()), 0);

        // The sheet's own save: the states as the model announces them.
        QList<std::pair<QString, bool>> states;
        // Records the button's text and enabled state at each isSavingChanged; the editor is the
        // connection's context, so the connection ends with the sheet.
        connect(&model, &AppModel::isSavingChanged, editor, [&] { states.append({save->text(), save->isEnabled()}); });
        clickSave(editor);
        QTRY_VERIFY(!editor->isVisible());
        // Exactly two changes: into saving with the button disabled, and out again with it
        // enabled.
        const QList<std::pair<QString, bool>> expected{{u"正在保存…"_s, false}, {u"保存词条"_s, true}};
        QCOMPARE(states, expected);
    }

    // Closing the sheet while its save runs: the save completes and selects the entry, the closed sheet
    // finishes once only, and a sheet opened meanwhile stays open.
    void closingDuringASave_data()
    {
        // deleteClosed decides whether the cancelled sheet is destroyed before its save ends, so
        // the save is checked not to need the sheet.
        QTest::addColumn<bool>("deleteClosed");
        QTest::newRow("closed sheet kept") << false;
        QTest::newRow("closed sheet deleted") << true;
    }
    void closingDuringASave()
    {
        QFETCH(bool, deleteClosed);
        ViewFixture fixture;
        AppModel& model = fixture.start();
        auto first = std::make_unique<OpenSheet>(model);
        QVERIFY(first->shown());
        // QPointer follows the sheet, so in the deleting row it becomes null instead of dangling.
        QPointer<EntryEditor> closed = first->editor();
        fillRequired(closed, u"取消后仍保存"_s);
        QSignalSpy finished(closed.data(), &QDialog::finished);
        clickSave(closed);
        // The save is still running right after the click, so the cancel below lands during the
        // save.
        QVERIFY(model.isSaving());
        QTest::mouseClick(closed->cancelButton(), Qt::LeftButton);
        // Cancel finishes the sheet at once, with Rejected, without waiting for the save.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(closed->result(), int(QDialog::Rejected));
        if (deleteClosed)
            delete closed.data();

        // A second sheet is opened while the first sheet's save is still running.
        OpenSheet next(model);
        QVERIFY(next.shown());
        QTRY_VERIFY(!model.isSaving());
        // The save of the closed sheet completes anyway and selects its entry.
        QCOMPARE(model.selectedEntry()->title(), u"取消后仍保存"_s);
        QCOMPARE(entryCount(fixture.direct()), 1);
        // The finishing save must not close the sheet opened after it.
        QVERIFY(next->isVisible());
        if (!deleteClosed) {
            // The kept sheet gets no second finished, and its result does not turn into Accepted.
            QCOMPARE(finished.size(), 1);
            QCOMPARE(closed->result(), int(QDialog::Rejected));
        }
    }

    // Return saves from a single-line field, starts a new line in a multi-line one, and does nothing
    // while saving is not possible; Escape closes without writing anything.
    void keys_data()
    {
        // field is the label of the field that gets the key; key is a Qt key code; filled says
        // whether the required fields are typed first; result is a QDialog result, or -1 for a
        // sheet that stays open.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<int>("result");  // -1: still open
        const int open = -1;
        QTest::newRow("return in the title") << u"概念名称"_s << int(Qt::Key_Return) << true << int(QDialog::Accepted);
        QTest::newRow("enter in the title") << u"概念名称"_s << int(Qt::Key_Enter) << true << int(QDialog::Accepted);
        QTest::newRow("return in the relation search") << u"搜索关联概念"_s << int(Qt::Key_Return) << true << int(QDialog::Accepted);
        // The summary is multi-line, so Return there adds a newline instead of saving.
        QTest::newRow("return in the summary") << u"一句话懂了"_s << int(Qt::Key_Return) << true << open;
        QTest::newRow("return while disabled") << u"概念名称"_s << int(Qt::Key_Return) << false << open;
        QTest::newRow("escape in the title") << u"概念名称"_s << int(Qt::Key_Escape) << true << int(QDialog::Rejected);
        QTest::newRow("escape in the summary") << u"一句话懂了"_s << int(Qt::Key_Escape) << true << int(QDialog::Rejected);
    }
    void keys()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(bool, filled);
        QFETCH(int, result);
        ViewFixture fixture;
        AppModel& model = fixture.start();
        OpenSheet sheet(model);
        QVERIFY(sheet.shown());
        EntryEditor* editor = sheet.editor();
        if (filled)
            fillRequired(editor);
        // Single-line fields are tried first, then multi-line ones, so one label column serves
        // both kinds.
        QWidget* target = lineField(editor, field);
        if (!target)
            target = textField(editor, field);
        QVERIFY(target);
        target->setFocus();
        // The cursor goes to the end, so Return's newline lands after the typed summary, which
        // makes it summaryBefore + "\n".
        if (auto* text = qobject_cast<NoteEditor*>(target))
            text->moveCursor(QTextCursor::End);
        QSignalSpy finished(editor, &QDialog::finished);
        const QString summaryBefore = editor->draft().summary;

        QTest::keyClick(target, Qt::Key(key));
        // An accepted sheet finished through the asynchronous save, so finished is polled and
        // exactly one entry is stored.
        if (result == int(QDialog::Accepted)) {
            QTRY_COMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().toInt(), result);
            QCOMPARE(entryCount(fixture.direct()), 1);
            return;
        }
        if (result == int(QDialog::Rejected)) {
            // Escape rejects at once, so finished is checked without polling.
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().toInt(), result);
        } else {
            QVERIFY(editor->isVisible());
            QVERIFY(!model.isSaving());
            QCOMPARE(finished.size(), 0);
            if (field == u"一句话懂了"_s)
                QCOMPARE(editor->draft().summary, summaryBefore + u"\n"_s);
        }
        // Waits 100 ms, so a save started by mistake would have time to write before the count is
        // checked.
        AppTestSupport::idle(100);
        QCOMPARE(entryCount(fixture.direct()), 0);
    }

    // An entry whose texts the widgets cannot show exactly (U+00A0, U+2028, CR LF, a 40,000-character
    // English name, aliases holding commas), saved after changing only its title, keeps every other
    // field exactly, also with every group open.
    void keepsUntouchedFieldsExactly()
    {
        ViewFixture fixture;
        EntryDraft draft = fullDraft(u"保真"_s);
        // 40,003 characters, longer than QLineEdit's default maximum length of 32767; the field's
        // text must still have the full length.
        draft.english = QString(40'000, u'x') + u"END"_s;
        // Aliases that contain commas themselves: shown as "1,000, 甲，乙", a line that would not
        // split back into the same two items, so an unchanged alias line must keep the stored
        // list.
        draft.aliases = {u"1,000"_s, u"甲，乙"_s};
        // A non-breaking space, a line separator, CR LF and a lone CR: characters a text widget
        // may change when it shows them.
        draft.details = u"第一段\u00A0不断开\u2028段内换行\r\n第二段\r第三段"_s;
        draft.personalNote = u"笔记\r\n第二行\u00A0\u2028"_s;
        draft.sourceExcerpt = u"摘录\u00A0\r\n"_s;
        draft.analogy = u"\u00A0前后\u00A0"_s;
        const Entry entry = fixture.direct().create(draft, agent);
        AppModel& model = fixture.start();
        OpenSheet sheet(model, entry);
        QVERIFY(sheet.shown());
        EntryEditor* editor = sheet.editor();
        QCOMPARE(lineField(editor, u"英文名称"_s)->text().size(), draft.english.size());
        QCOMPARE(lineField(editor, u"同义词 / 别名"_s)->text(), u"1,000, 甲，乙"_s);
        expand(editor->detailsGroup());
        expand(editor->sourceGroup());
        // Each multi-line field gets and then loses focus, so gaining or losing focus must not
        // rewrite its stored text.
        for (const QString& name : {u"再深一层"_s, u"我自己的理解"_s, u"原文或笔记摘录"_s}) {
            textField(editor, name)->setFocus();
            QTRY_VERIFY(textField(editor, name)->hasFocus());
        }

        QLineEdit* title = lineField(editor, u"概念名称"_s);
        title->end(false);
        type(title, u"！"_s);
        clickSave(editor);
        QTRY_VERIFY(!editor->isVisible());

        const Entry saved = fixture.direct().entry(entry.id);
        QCOMPARE(saved.revision, entry.revision + 1);
        // The stored content with only the title replaced; comparing the JSON checks every field
        // at once.
        EntryDraft expected = entry.content;
        expected.title = u"保真！"_s;
        QCOMPARE(saved.content.toJson(), expected.toJson());
    }

    // 760 by 780; the multi-line boxes 65, 95, 95, 75, 100 and 85 high from top to bottom; the two
    // fields of rows 1 and 4 share the width evenly.
    void geometry()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        OpenSheet sheet(model);
        QVERIFY(sheet.shown());
        EntryEditor* editor = sheet.editor();
        expand(editor->detailsGroup());
        expand(editor->sourceGroup());
        // Flushes pending layout requests, so the groups just expanded have their final sizes
        // before anything is measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        QList<TextFieldBox*> boxes = editor->findChildren<TextFieldBox*>();
        // Sorted by top edge in editor coordinates, since the order findChildren returns need not
        // match the order on screen.
        std::sort(boxes.begin(), boxes.end(), [editor](QWidget* a, QWidget* b) {
            return a->mapTo(editor, QPoint()).y() < b->mapTo(editor, QPoint()).y();
        });
        QList<int> heights;
        for (TextFieldBox* box : boxes)
            heights.append(box->height());
        QCOMPARE(heights, (QList<int>{65, 95, 95, 75, 100, 85}));
        // The inner editor is the box height minus the padding at top and bottom: 65 - 2 *
        // padding.
        QCOMPARE(boxes.first()->editor()->height(), 65 - 2 * TextFieldBox::padding);

        // Rows 1 and 4: "概念名称" with "英文名称", and "分类" with "同义词 / 别名"; each line edit's parent is
        // the box measured.
        for (const auto& [left, right] : {std::pair{u"概念名称"_s, u"英文名称"_s}, std::pair{u"分类"_s, u"同义词 / 别名"_s}}) {
            QWidget* a = lineField(editor, left)->parentWidget();
            QWidget* b = lineField(editor, right)->parentWidget();
            // The widths may differ by one pixel, since an odd width cannot be split evenly.
            QVERIFY2(std::abs(a->width() - b->width()) <= 1, qPrintable(left));
            QCOMPARE(a->mapTo(editor, QPoint()).y(), b->mapTo(editor, QPoint()).y());
            // The gap from the left box's right edge to the right box is rowSpacing, and the left
            // box starts at formPadding.
            QCOMPARE(b->mapTo(editor, QPoint()).x() - (a->mapTo(editor, QPoint()).x() + a->width()), EntryEditor::rowSpacing);
            QCOMPARE(a->mapTo(editor, QPoint()).x(), EntryEditor::formPadding);
        }
    }
};

QTEST_MAIN(EntryEditorTest)
#include "tst_entry_editor.moc"
