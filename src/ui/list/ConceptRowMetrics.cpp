/*
 * Holds the index list's fonts and measured heights, so sizing an item comes down to lookups and a
 * little arithmetic. The constructor measures each font once and fills an eight-entry table of row
 * heights: one or two title lines, summary concealed or not, number present or not. Titles can be
 * measured in both weights at once, so the delegate can switch weight on selection without
 * measuring again.
 */
#include "ui/list/ConceptRowMetrics.h"

#include "core/model/EntrySummary.h"
#include "ui/common/TextLines.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Symbols.h"

#include <cmath>

namespace {

int ceiled(qreal value)
{
    // The 0.001 absorbs floating-point noise: 24.0004 gives 24, while 24.3 gives 25.
    return static_cast<int>(std::ceil(value - 0.001));
}

}

ConceptRowMetrics::ConceptRowMetrics()
    : m_titleMedium(Fonts::system(13, QFont::Medium)),
      m_titleSemibold(Fonts::system(13, QFont::DemiBold)),
      m_summary(Fonts::system(10)),
      m_number(Fonts::system(10)),
      m_header(Fonts::system(10, QFont::Medium)),
      m_button(Fonts::system(11)),
      m_empty(Fonts::system(12)),
      m_titleMediumMetrics(m_titleMedium),
      m_titleSemiboldMetrics(m_titleSemibold)
{
    // Taking the larger of the two weights keeps a title line's height the same whether or not the
    // row is selected.
    m_titleLine = std::max(m_titleMediumMetrics.height(), m_titleSemiboldMetrics.height());
    m_titlePitch = std::max(m_titleMediumMetrics.lineSpacing(), m_titleSemiboldMetrics.lineSpacing());
    m_summaryLine = QFontMetricsF(m_summary).height();
    m_numberLine = QFontMetricsF(m_number).height();
    m_headerLine = QFontMetricsF(m_header).height();
    m_buttonLine = QFontMetricsF(m_button).height();
    m_bookmarkBox = Symbols::boxForFont(9);
    m_checkmarkBox = Symbols::boxForFont(10);
    for (int lines : {1, 2}) {
        for (bool conceal : {false, true}) {
            for (bool number : {false, true}) {
                qreal content = textHeight(lines, conceal);
                if (number)
                    content = std::max(content, numberTop + m_numberLine);
                m_rowHeights[lines - 1][conceal][number] = ceiled(2 * rowPaddingV + content);
            }
        }
    }
}

ConceptRowMetrics::TitleAdvance ConceptRowMetrics::measureTitle(const QString& title) const
{
    return {float(m_titleMediumMetrics.horizontalAdvance(title)), float(m_titleSemiboldMetrics.horizontalAdvance(title))};
}

qreal ConceptRowMetrics::titleWidth(const EntrySummary& entry, int width) const
{
    return titleWidth(entry.position.has_value(), entry.favorite, entry.mastery == Mastery::Understood, width);
}

int ConceptRowMetrics::titleLines(const EntrySummary& entry, const TitleAdvance& advance, bool selected, int width) const
{
    return titleLines(selected ? advance.semibold : advance.medium, titleWidth(entry, width));
}

qreal ConceptRowMetrics::textHeight(int titleLines, bool concealsSummary) const
{
    // Example: a 16-pixel line, an 18-pixel pitch, a lineSpacing of 2 and a 13-pixel summary give
    // 16 + 18 + 2 + 13 = 49 for two lines with the summary shown.
    qreal height = m_titleLine + (titleLines - 1) * m_titlePitch;
    if (!concealsSummary)
        height += lineSpacing + m_summaryLine;
    return height;
}

int ConceptRowMetrics::headerHeight(bool firstRow) const
{
    return ceiled((firstRow ? headerAboveFirst : headerAbove) + m_headerLine + headerBelow);
}

int ConceptRowMetrics::previousHeight() const
{
    return ceiled(2 * buttonPaddingV + m_buttonLine);
}

int ConceptRowMetrics::moreHeight() const
{
    // The more button is the previous button's height, pushed down by moreTop.
    return moreTop + previousHeight();
}

QStringList ConceptRowMetrics::emptyLines(const QString& text, int width) const
{
    // Kept at least 1 pixel wide, so a list narrower than its padding still wraps.
    return TextLines::wrap(text, m_empty, std::max(1, width - 2 * emptyPaddingH)).lines;
}

int ConceptRowMetrics::emptyHeight(const QString& text, int width) const
{
    const qsizetype lines = emptyLines(text, width).size();
    const QFontMetricsF metrics(m_empty);
    // Zero lines leave only the vertical padding; n lines add n line heights and n − 1 spacings.
    return ceiled(2 * emptyPaddingV + lines * metrics.height() + std::max<qsizetype>(0, lines - 1) * emptyLineSpacing);
}

QStringList ConceptRowMetrics::titleText(const QString& title, bool selected, qreal width, int lines) const
{
    QString flat = title;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (lines <= 1)
        return {QFontMetricsF(titleFont(selected)).elidedText(flat, Qt::ElideRight, width)};
    return TextLines::wrap(flat, titleFont(selected), width, lines).lines;
}

QString ConceptRowMetrics::numberText(qint64 position)
{
    // Positions are zero-based and shown one-based, padded to two digits: 0 gives 01, 8 gives 09
    // and 99 gives 100.
    return QStringLiteral("%1").arg(position + 1, 2, 10, QLatin1Char('0'));
}
