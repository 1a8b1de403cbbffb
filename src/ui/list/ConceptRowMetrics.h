#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include <algorithm>

struct EntrySummary;

// The fonts, spacings and measurements of the index list's items, shared by the model (which measures
// each title once) and the delegate (which sizes and paints the items from those measurements).
//
// Heights never lay out text: a row's title takes one line when its width fits, else two (it is cut
// at two), and that is decided from the title's measured width.
class ConceptRowMetrics {
public:
    // The width of a title on one line, in the weight of an unselected and of a selected row.
    struct TitleAdvance {
        float medium = 0;
        float semibold = 0;
        friend bool operator==(const TitleAdvance&, const TitleAdvance&) = default;
    };

    // The stack puts 4 pixels between items; every item but the first carries them above itself.
    static constexpr int gap = 4;
    // A row: its padding, the position column, the spacing of its texts and symbols, its corners.
    static constexpr int rowPaddingH = 10;
    static constexpr int rowPaddingV = 11;
    static constexpr int numberWidth = 19;
    static constexpr int numberSpacing = 10;
    static constexpr int numberTop = 3;
    static constexpr int lineSpacing = 6;
    static constexpr int symbolSpacing = 5;
    static constexpr qreal radius = 7;
    // The page buttons.
    static constexpr int buttonPaddingV = 12;
    static constexpr int moreTop = 8;
    static constexpr int morePaddingH = 16;
    // A category header: 5 pixels above the first row's header, 18 above the others.
    static constexpr int headerLeading = 9;
    static constexpr int headerAboveFirst = 5;
    static constexpr int headerAbove = 18;
    static constexpr int headerBelow = 6;
    // The text of an empty list.
    static constexpr int emptyPaddingV = 30;
    static constexpr int emptyPaddingH = 8;
    static constexpr int emptyLineSpacing = 5;
    // Below the last item.
    static constexpr int bottomPadding = 20;

    ConceptRowMetrics();

    TitleAdvance measureTitle(const QString& title) const;

    const QFont& titleFont(bool selected) const { return selected ? m_titleSemibold : m_titleMedium; }
    const QFont& summaryFont() const { return m_summary; }
    const QFont& numberFont() const { return m_number; }
    const QFont& headerFont() const { return m_header; }
    const QFont& buttonFont() const { return m_button; }
    const QFont& emptyFont() const { return m_empty; }

    int bookmarkBox() const { return m_bookmarkBox; }
    int checkmarkBox() const { return m_checkmarkBox; }

    // The room for the title in a row `width` pixels wide, after the padding, the position column and
    // the symbols that follow the title.
    qreal titleWidth(bool hasNumber, bool favorite, bool understood, int width) const
    {
        qreal room = width - 2 * rowPaddingH - symbolSpacing;  // the title, a spacer, the symbols: 5 apart
        if (hasNumber)
            room -= numberWidth + numberSpacing;
        if (favorite)
            room -= m_bookmarkBox + symbolSpacing;
        if (understood)
            room -= m_checkmarkBox + symbolSpacing;
        return std::max<qreal>(room, 1);
    }
    qreal titleWidth(const EntrySummary& entry, int width) const;
    // 1 when the title fits on one line, else 2.
    static int titleLines(float advance, qreal room) { return advance <= room ? 1 : 2; }
    int titleLines(const EntrySummary& entry, const TitleAdvance& advance, bool selected, int width) const;
    // The height of a row's title block (title and, unless concealed, the summary line).
    qreal textHeight(int titleLines, bool concealsSummary) const;
    // A row's height, computed once for each combination.
    int rowHeight(int titleLines, bool concealsSummary, bool hasNumber) const
    {
        return m_rowHeights[titleLines - 1][concealsSummary][hasNumber];
    }
    int headerHeight(bool firstRow) const;
    int previousHeight() const;
    int moreHeight() const;
    // The lines of the empty-list text at an item width; laid out (there is one such item).
    QStringList emptyLines(const QString& text, int width) const;
    int emptyHeight(const QString& text, int width) const;
    // The title as drawn in `lines` lines of `width`: wrapped, the last line cut with "…".
    QStringList titleText(const QString& title, bool selected, qreal width, int lines) const;

    // The position number: position + 1, at least two digits.
    static QString numberText(qint64 position);

private:
    QFont m_titleMedium;
    QFont m_titleSemibold;
    QFont m_summary;
    QFont m_number;
    QFont m_header;
    QFont m_button;
    QFont m_empty;
    QFontMetricsF m_titleMediumMetrics;
    QFontMetricsF m_titleSemiboldMetrics;
    qreal m_titleLine = 0;
    qreal m_titlePitch = 0;
    qreal m_summaryLine = 0;
    qreal m_numberLine = 0;
    qreal m_headerLine = 0;
    qreal m_buttonLine = 0;
    int m_bookmarkBox = 0;
    int m_checkmarkBox = 0;
    // By title lines - 1, summary concealed, position shown.
    int m_rowHeights[2][2][2] = {};
};
