#pragma once

#include "ui/theme/Palette.h"

#include <QTextEdit>

#include <memory>

// Plain text (data is never markup) that the reader can select and copy, wrapped to the width it gets
// and always as tall as its lines (its height follows its width), with optional extra spacing between
// lines, in a palette colour. It cannot be edited and never scrolls itself: the wheel goes to the view
// it sits in. Its text is its accessible name.
//
// `SelectableText::reading()` is the style of reading content: 16 pixels, 7 pixels between lines, `ink`.
//
// Heights are kept per width until the text, its wrapping or its font changes, so a layout that asks
// again for a width it asked before costs nothing. Other widths than its own are measured on a copy of
// the text, never on the shown one, which stays laid out at the widget's width.
//
// By default it is a text in a column, which gives it its width and may be long: it takes the width it
// is given, the spacing follows its last line too, and an empty text keeps one line's height. Its own
// width is measured on the shown text, and a long text is laid out only for the width it is given:
// other widths, and every width while it is hidden, get an estimate, which the shown text corrects once
// it has its width. A short text in a sheet is sized by its content instead (`setFitsContent`).
class SelectableText : public QTextEdit {
    Q_OBJECT

public:
    static constexpr int readingFontSize = 16;
    static constexpr qreal readingLineSpacing = 7;

    SelectableText(const QFont& font, Palette::Role color, qreal lineSpacing = 0, QWidget* parent = nullptr);
    // The style of reading content (analogy, details; the review card uses it too).
    static SelectableText* reading(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // Shows `text` as it is. Never call QTextEdit's setters on it directly.
    void setText(const QString& text);
    void setColor(Palette::Role color);
    qreal lineSpacing() const { return m_lineSpacing; }
    // Wraps only where it must, at any character (for commands and paths), instead of at word boundaries.
    void setWrapAnywhere(bool anywhere);
    // Sized by its text, for short texts in sheets: its natural width (up to 400 pixels) as its preferred
    // width, no spacing after the last line, no height while empty, every width measured exactly on the
    // copy.
    void setFitsContent(bool fits);
    // Keeps each 「quoted」 run of up to 20 characters (a title in a message) on one line where line
    // breaking would split it; a longer one wraps where it falls. Only the layout differs: `text()`, what
    // is copied and what screen readers get (`SelectableTextAccessible`) are the text as set.
    void setKeepsQuotesWhole(bool whole);
    // No line break on either side, and nothing to see: what keeps a quote on one line.
    static constexpr QChar wordJoiner{0x2060};
    // The document positions of the word joiners that keep quotes whole, in order.
    const QList<int>& wordJoiners() const { return m_joiners; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void forgetHeights();
    int estimatedHeight(int width) const;
    // The height of the text laid out as `document`.
    int heightOf(QTextDocument* document) const;
    // Lays the shown text out at the widget's width (where QTextEdit has not yet) and keeps its height.
    int measureShown() const;
    void remember(int width, int height) const;

    QString m_text;
    qreal m_lineSpacing;
    bool m_fitsContent = false;
    bool m_keepsQuotesWhole = false;
    QList<int> m_joiners;
    mutable QList<std::pair<int, int>> m_heights;  // (width, height) measured since the last change
    mutable std::unique_ptr<QTextDocument> m_measure;  // a copy of the text for other widths
};
