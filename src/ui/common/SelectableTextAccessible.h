#pragma once

#include <QAccessibleWidget>

class SelectableText;

// What screen readers and braille displays get of a `SelectableText`: its text without the word joiners
// that keep quoted titles on one line, offsets counting the text's own characters; selectable, read
// only, lines as laid out.
class SelectableTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit SelectableTextAccessible(QWidget* widget);

    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    SelectableText* edit() const;
    // A text offset as a document position (after the joiners before it), and back.
    int toShown(int offset) const;
    int toText(int position) const;
    bool isJoinerAt(int position) const;
    // The text of the unit around the document position `position`, with its bounds as text offsets.
    QString unitAt(int position, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const;
};
