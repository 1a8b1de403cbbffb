#pragma once

#include "ui/theme/Palette.h"

#include <QTextEdit>

#include <memory>

// Text of an entry for reading: plain text (data is never markup), wrapped to the width it gets and
// always as tall as its lines (its height follows its width), with extra spacing between lines, in a
// palette colour. The reader can select and copy it; it cannot be edited and never scrolls itself.
//
// `ReadingText::reading()` is the style of reading content: 16 pixels, 7 pixels between lines, `ink`.
//
// The text shown is always laid out at the widget's own width. Layouts ask for heights at other widths
// too (each enclosing layout's size hint is one): those are measured on a copy of the text, never on
// the shown one. Heights are kept per width until the text or the font changes, so a layout that asks
// again for a width it asked before costs nothing, however long the text. A long text is laid out only
// for the width it is given; other widths get an estimate until then.
class ReadingText : public QTextEdit {
    Q_OBJECT

public:
    static constexpr int readingFontSize = 16;
    static constexpr qreal readingLineSpacing = 7;

    ReadingText(const QFont& font, Palette::Role color, qreal lineSpacing, QWidget* parent = nullptr);
    // The style of reading content (analogy, details; the review card uses it too).
    static ReadingText* reading(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // Shows `text` as it is. Never call QTextEdit's setters on it directly.
    void setText(const QString& text);
    void setColor(Palette::Role color);
    qreal lineSpacing() const { return m_lineSpacing; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void forgetHeights();
    int estimatedHeight(int width) const;
    // Lays the shown text out at the widget's width (where QTextEdit has not yet) and keeps its height.
    int measureShown() const;
    void remember(int width, int height) const;

    QString m_text;
    qreal m_lineSpacing;
    mutable QList<std::pair<int, int>> m_heights;  // (width, height) measured since the last change
    mutable std::unique_ptr<QTextDocument> m_measure;  // a copy of the text for other widths
};
