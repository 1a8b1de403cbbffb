// The note editor: exact read-back, no echo of texts the owner sets, line spacing, placeholders,
// input-method composition, read-only mode and plain-text pasting.
#include "ViewTestSupport.h"
#include "app/NoteDraftMachine.h"
#include "ui/common/NoteEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

using ViewTestSupport::ViewFixture;

namespace {

// A window with the editor and a line edit to move the focus to.
struct EditorWindow {
    QWidget window;
    NoteEditor* editor;
    QLineEdit* other;

    EditorWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        editor = new NoteEditor;
        editor->setFixedHeight(110);
        other = new QLineEdit;
        layout->addWidget(editor);
        layout->addWidget(other);
    }
    bool show()
    {
        if (!ViewFixture::show(window, {420, 200}))
            return false;
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

void compose(QWidget* editor, const QString& preedit, const QString& commit = {})
{
    QInputMethodEvent event(preedit, {});
    if (!commit.isEmpty())
        event.setCommitString(commit);
    QCoreApplication::sendEvent(editor, &event);
}

QString preeditOf(const NoteEditor* editor)
{
    return editor->textCursor().block().layout()->preeditAreaText();
}

bool everyBlockSpaced(const NoteEditor* editor, qreal spacing)
{
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.lineHeightType() != QTextBlockFormat::LineDistanceHeight || format.lineHeight() != spacing)
            return false;
    }
    return true;
}

}

class NoteEditorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A text set by the owner is kept exactly and reported by nobody; the user's first keystroke reports
    // the document as stored (U+00A0 and U+2028 kept; CR LF, which the document holds as one paragraph
    // break, comes back as LF).
    void exactReadBack()
    {
        ViewFixture fixture;
        EditorWindow ui;
        QVERIFY(ui.show());
        QSignalSpy edits(ui.editor, &NoteEditor::textEdited);
        const QString stored = QStringLiteral("甲\u00A0乙\u2028丙\r\n丁");
        ui.editor->setText(stored);
        QCOMPARE(ui.editor->text(), stored);
        QCOMPARE(edits.count(), 0);
        QVERIFY(everyBlockSpaced(ui.editor, 5));
        ui.editor->setFocus();
        ui.editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(ui.editor, QStringLiteral("x"));
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.last().first().toString(), QStringLiteral("甲\u00A0乙\u2028丙\n丁x"));
        QCOMPARE(ui.editor->text(), QStringLiteral("甲\u00A0乙\u2028丙\n丁x"));
        // Shift+Return is an ordinary line break, and the new line keeps the spacing.
        QTest::keyClick(ui.editor, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(ui.editor->text(), QStringLiteral("甲\u00A0乙\u2028丙\n丁x\n"));
        QVERIFY(everyBlockSpaced(ui.editor, 5));
    }

    void editedForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("甲\n乙");
        QTest::newRow("CR LF") << QStringLiteral("甲\r\n乙\r\n");
        QTest::newRow("lone CR, CR CR LF") << QStringLiteral("甲\r乙\r\r\n丙");
        QTest::newRow("LF CR") << QStringLiteral("甲\n\r乙");
        QTest::newRow("U+2029") << QStringLiteral("\u2029甲\u2029");
        QTest::newRow("frame marks") << QStringLiteral("甲\uFDD0乙\uFDD1丙");
        QTest::newRow("kept as typed") << QStringLiteral("甲\u2028乙\u00A0丙\t丁\v戊\f己\u0085");
    }
    // The form the note card compares drafts in is what the editor gives back for the text.
    void editedForm()
    {
        QFETCH(QString, text);
        ViewFixture fixture;
        NoteEditor editor;
        editor.setText(text);
        QCOMPARE(NoteDraftMachine::editedForm(text), NoteEditor::rawText(*editor.document()));
    }

    // Setting the text the editor already has changes nothing: cursor, undo history and the document
    // stay. A format change or a new line spacing is no edit.
    void settingTheSameTextKeepsTheDocument()
    {
        ViewFixture fixture;
        EditorWindow ui;
        QVERIFY(ui.show());
        ui.editor->setText(QStringLiteral("开头"));
        ui.editor->setFocus();
        ui.editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(ui.editor, QStringLiteral("ab"));
        QSignalSpy edits(ui.editor, &NoteEditor::textEdited);
        QSignalSpy contents(ui.editor->document(), &QTextDocument::contentsChanged);
        const int position = ui.editor->textCursor().position();
        ui.editor->setText(QStringLiteral("开头ab"));
        QCOMPARE(contents.count(), 0);
        QCOMPARE(ui.editor->textCursor().position(), position);
        QVERIFY(ui.editor->document()->isUndoAvailable());
        ui.editor->setLineSpacing(8);
        QVERIFY(everyBlockSpaced(ui.editor, 8));
        QCOMPARE(edits.count(), 0);
        // A different text replaces the document, without an undo step back to the old one.
        ui.editor->setText(QStringLiteral("新的"));
        QCOMPARE(NoteEditor::rawText(*ui.editor->document()), QStringLiteral("新的"));
        QVERIFY(!ui.editor->document()->isUndoAvailable());
        QVERIFY(everyBlockSpaced(ui.editor, 8));
        QCOMPARE(edits.count(), 0);
    }

    // A composition is not part of the text; a text set meanwhile waits for its end, and the committed
    // text is reported once.
    void composition()
    {
        ViewFixture fixture;
        EditorWindow ui;
        QVERIFY(ui.show());
        ui.editor->setText(QStringLiteral("笔记"));
        ui.editor->setFocus();
        ui.editor->moveCursor(QTextCursor::End);
        QSignalSpy edits(ui.editor, &NoteEditor::textEdited);
        QSignalSpy composing(ui.editor, &NoteEditor::compositionChanged);
        compose(ui.editor, QStringLiteral("ni"));
        QVERIFY(ui.editor->composing());
        QCOMPARE(composing.count(), 1);
        QCOMPARE(edits.count(), 0);
        QCOMPARE(ui.editor->text(), QStringLiteral("笔记"));
        ui.editor->setText(QStringLiteral("别处改过的笔记"));
        QCOMPARE(preeditOf(ui.editor), QStringLiteral("ni"));
        QCOMPARE(NoteEditor::rawText(*ui.editor->document()), QStringLiteral("笔记"));
        // The owner takes the committed text back: nothing waits any more.
        connect(ui.editor, &NoteEditor::textEdited, ui.editor, [&ui](const QString& text) { ui.editor->setText(text); });
        compose(ui.editor, QString(), QStringLiteral("你"));
        QVERIFY(!ui.editor->composing());
        QCOMPARE(composing.count(), 2);
        QCOMPARE(edits.count(), 1);
        QCOMPARE(ui.editor->text(), QStringLiteral("笔记你"));
        QCOMPARE(NoteEditor::rawText(*ui.editor->document()), QStringLiteral("笔记你"));

        // Without an answer from the owner, a text set during a composition applies when it ends.
        disconnect(ui.editor, &NoteEditor::textEdited, ui.editor, nullptr);
        compose(ui.editor, QStringLiteral("hao"));
        ui.editor->setText(QStringLiteral("代理写的"));
        compose(ui.editor, QString());
        QCOMPARE(ui.editor->text(), QStringLiteral("代理写的"));
        QCOMPARE(NoteEditor::rawText(*ui.editor->document()), QStringLiteral("代理写的"));
        QCOMPARE(edits.count(), 1);
    }

    // The own placeholder shows while empty and unfocused; QTextEdit's shows while empty, focused too.
    void placeholders()
    {
        ViewFixture fixture;
        EditorWindow ui;
        const QString prompt = QStringLiteral("如果讲给朋友听，你会怎么解释？");
        ui.editor->setPlaceholder(prompt);
        QVERIFY(ui.editor->isPlaceholderShown());  // not in a shown window yet
        QVERIFY(ui.show());
        ui.other->setFocus();
        QTRY_VERIFY(ui.other->hasFocus());
        QVERIFY(ui.editor->isPlaceholderShown());
        QVERIFY(ui.editor->placeholderText().isEmpty());
        ViewTestSupport::saveShot(ui.window, QStringLiteral("note-editor-placeholder"));
        ui.editor->setFocus();
        QTRY_VERIFY(ui.editor->hasFocus());
        QVERIFY(!ui.editor->isPlaceholderShown());
        QTest::keyClicks(ui.editor, QStringLiteral("a"));
        ui.other->setFocus();
        QTRY_VERIFY(ui.other->hasFocus());
        QVERIFY(!ui.editor->isPlaceholderShown());
        ui.editor->setText(QString());
        QVERIFY(ui.editor->isPlaceholderShown());
        // Read-only: the same rule, and no typing.
        ui.editor->setEditable(false);
        QVERIFY(ui.editor->isPlaceholderShown());
        ui.editor->setFocus();
        QTest::keyClicks(ui.editor, QStringLiteral("b"));
        QCOMPARE(ui.editor->text(), QString());
        ui.editor->setEditable(true);

        ui.editor->setPlaceholder(QStringLiteral("写下一句话"), NoteEditor::PlaceholderStyle::WhileEmpty);
        ui.editor->setFocus();
        QTRY_VERIFY(ui.editor->hasFocus());
        QCOMPARE(ui.editor->placeholderText(), QStringLiteral("写下一句话"));
        QVERIFY(!ui.editor->isPlaceholderShown());
        QVERIFY(ui.editor->document()->isEmpty());  // QTextEdit draws its prompt, focused as it is
        ui.editor->setText(QStringLiteral(" "));
        QVERIFY(!ui.editor->document()->isEmpty());  // a single space hides it
        ViewTestSupport::saveShot(ui.window, QStringLiteral("note-editor-focused"));
    }

    // Styled text pastes as plain text.
    void pastesPlainText()
    {
        ViewFixture fixture;
        EditorWindow ui;
        QVERIFY(ui.show());
        ui.editor->setFocus();
        auto* mime = new QMimeData;
        mime->setHtml(QStringLiteral("<b>粗</b><i>体</i>"));
        mime->setText(QStringLiteral("粗体"));
        QApplication::clipboard()->setMimeData(mime);
        QSignalSpy edits(ui.editor, &NoteEditor::textEdited);
        ui.editor->paste();
        QCOMPARE(ui.editor->text(), QStringLiteral("粗体"));
        QCOMPARE(edits.count(), 1);
        QTextCursor start(ui.editor->document());
        start.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(start.charFormat().fontWeight(), int(QFont::Normal));
    }
};

QTEST_MAIN(NoteEditorTest)
#include "tst_note_editor.moc"
