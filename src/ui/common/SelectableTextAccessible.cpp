/*
 * Presents a SelectableText to screen readers as read-only multi-line text. Its offsets count the
 * text as set, without the word joiners the widget inserts to keep quotes whole. toShown turns
 * such an offset into a document position, and toText turns a document position back into an
 * offset, both using the widget's sorted joiner positions. The text, selection, cursor, boundary
 * and geometry calls go through these conversions. Text read from the document has the joiners
 * removed and its block separators turned into newlines.
 */
#include "ui/common/SelectableTextAccessible.h"

#include "ui/common/SelectableText.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

SelectableTextAccessible::SelectableTextAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::EditableText)
{
}

SelectableText* SelectableTextAccessible::edit() const
{
    // The static_cast relies on the factory registering this interface under the SelectableText
    // class name only.
    return static_cast<SelectableText*>(widget());
}

QString SelectableTextAccessible::text(QAccessible::Text type) const
{
    // Value is the whole text as set, from offset 0 to characterCount.
    if (type == QAccessible::Value)
        return text(0, characterCount());
    return QAccessibleWidget::text(type);
}

QAccessible::State SelectableTextAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.selectableText = true;
    state.multiLine = true;
    state.readOnly = true;
    return state;
}

void* SelectableTextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int SelectableTextAccessible::toShown(int offset) const
{
    // The joiner at position p stands before the text's character p - (joiners before it): count those
    // at or before `offset`.
    const QList<int>& joiners = edit()->wordJoiners();
    offset = std::clamp(offset, 0, characterCount());
    int before = 0;
    int after = int(joiners.size());
    // Binary search for how many joiners have a text position (document position minus the joiners
    // before it) at or before `offset`. Example: 「ab」 is shown as 「, a, joiner, b, 」 with the
    // joiner at 2, giving text position 2. Offset 2 ('b') counts it and becomes 3. Offset 1 ('a')
    // does not count it and stays 1.
    while (before < after) {
        const int middle = (before + after) / 2;
        if (joiners[middle] - middle <= offset)
            before = middle + 1;
        else
            after = middle;
    }
    return offset + before;
}

int SelectableTextAccessible::toText(int position) const
{
    const QList<int>& joiners = edit()->wordJoiners();
    // Subtracts the joiners strictly before `position`. A position on a joiner maps to the offset
    // of the character after it: in the example, both 2 and 3 give 2.
    return position - int(std::lower_bound(joiners.begin(), joiners.end(), position) - joiners.begin());
}

bool SelectableTextAccessible::isJoinerAt(int position) const
{
    const QList<int>& joiners = edit()->wordJoiners();
    return std::binary_search(joiners.begin(), joiners.end(), position);
}

int SelectableTextAccessible::characterCount() const
{
    // QTextDocument counts one character more than its text, the final block separator. The
    // joiners are not part of the text as set either.
    return edit()->document()->characterCount() - 1 - int(edit()->wordJoiners().size());
}

QString SelectableTextAccessible::text(int startOffset, int endOffset) const
{
    QTextCursor cursor(edit()->document());
    cursor.setPosition(toShown(startOffset));
    cursor.setPosition(toShown(endOffset), QTextCursor::KeepAnchor);
    // selectedText separates blocks with U+2029, which is given as a newline here.
    QString text = cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (!edit()->wordJoiners().isEmpty())
        text.remove(SelectableText::wordJoiner);
    return text;
}

void SelectableTextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = edit()->textCursor();
    // There is only ever selection 0. Any other index, or no selection, reports 0, 0.
    if (selectionIndex != 0 || !cursor.hasSelection())
        return;
    *startOffset = toText(cursor.selectionStart());
    *endOffset = toText(cursor.selectionEnd());
}

int SelectableTextAccessible::selectionCount() const
{
    return edit()->textCursor().hasSelection() ? 1 : 0;
}

void SelectableTextAccessible::addSelection(int startOffset, int endOffset)
{
    // Adding a selection replaces the one that exists.
    setSelection(0, startOffset, endOffset);
}

void SelectableTextAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = edit()->textCursor();
    cursor.clearSelection();
    edit()->setTextCursor(cursor);
}

void SelectableTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = edit()->textCursor();
    // The anchor goes at start and the position at end, so an end before start gives a backward
    // selection.
    cursor.setPosition(toShown(startOffset));
    cursor.setPosition(toShown(endOffset), QTextCursor::KeepAnchor);
    edit()->setTextCursor(cursor);
}

int SelectableTextAccessible::cursorPosition() const
{
    return toText(edit()->textCursor().position());
}

void SelectableTextAccessible::setCursorPosition(int position)
{
    QTextCursor cursor = edit()->textCursor();
    cursor.setPosition(toShown(position));
    edit()->setTextCursor(cursor);
}

QString SelectableTextAccessible::unitAt(int position, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const
{
    QTextCursor cursor(edit()->document());
    // `position` here is a document position, unlike in the public calls. The bounds found are
    // converted back to text offsets.
    cursor.setPosition(position);
    const QPair<int, int> bounds = QAccessible::qAccessibleTextBoundaryHelper(cursor, boundaryType);
    *startOffset = toText(bounds.first);
    *endOffset = toText(bounds.second);
    return text(*startOffset, *endOffset);
}

QString SelectableTextAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                               int* endOffset) const
{
    return unitAt(toShown(offset), boundaryType, startOffset, endOffset);
}

QString SelectableTextAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                   int* startOffset, int* endOffset) const
{
    QTextCursor cursor(edit()->document());
    cursor.setPosition(toShown(offset));
    // Steps back from this unit's start over any joiners, so the unit before is found on a real
    // character. Before the first unit there is nothing: -1, -1 and an empty string.
    int before = QAccessible::qAccessibleTextBoundaryHelper(cursor, boundaryType).first - 1;
    while (before > 0 && isJoinerAt(before))
        --before;
    if (before < 0) {
        *startOffset = *endOffset = -1;
        return {};
    }
    return unitAt(before, boundaryType, startOffset, endOffset);
}

QString SelectableTextAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                  int* startOffset, int* endOffset) const
{
    QTextCursor cursor(edit()->document());
    cursor.setPosition(toShown(offset));
    int after = QAccessible::qAccessibleTextBoundaryHelper(cursor, boundaryType).second;
    // Skips any joiners at the end of this unit, so the next unit starts on a real character.
    while (isJoinerAt(after))
        ++after;
    return unitAt(after, boundaryType, startOffset, endOffset);
}

QRect SelectableTextAccessible::characterRect(int offset) const
{
    const QString character = text(offset, offset + 1);
    // An offset at or past the end gives an empty character and so an empty rectangle.
    if (character.isEmpty())
        return {};
    QTextCursor cursor(edit()->document());
    cursor.setPosition(toShown(offset));
    QRect rect = edit()->cursorRect(cursor);
    // cursorRect is only a thin caret line, so it is widened to the character's advance in the
    // widget's font.
    rect.setWidth(edit()->fontMetrics().horizontalAdvance(character));
    // cursorRect is in viewport coordinates, so the mapping to screen coordinates starts from the
    // viewport.
    rect.moveTo(edit()->viewport()->mapToGlobal(rect.topLeft()));
    return rect;
}

int SelectableTextAccessible::offsetAtPoint(const QPoint& point) const
{
    // Never scrolled inside: viewport and document coordinates are the same.
    const QPoint inside = edit()->viewport()->mapFromGlobal(point);
    // ExactHit gives -1 for a point on no character, and that stays -1.
    const int position = edit()->document()->documentLayout()->hitTest(inside, Qt::ExactHit);
    return position < 0 ? -1 : toText(position);
}

void SelectableTextAccessible::scrollToSubstring(int, int)
{
    // The whole text is always shown: there is nothing to scroll inside it.
}

QString SelectableTextAccessible::attributes(int, int* startOffset, int* endOffset) const
{
    // One plain run: the text has no formatting of its own.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}
