/*
 * A one-line text widget. setText keeps the original for text() and the accessible name, and a
 * copy with its line breaks as spaces, which sizing and painting use. shownText elides that copy
 * at the current width. A font change requests a new size hint and a repaint, because the metrics
 * change.
 */
#include "ui/common/OneLineText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// Every kind of line break (a CR LF pair counts once) becomes one space.
QString oneLine(const QString& text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        switch (ch.unicode()) {
        case u'\r':
            // For CR LF the LF is skipped, so the pair yields one space: "a\r\nb" becomes "a b".
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            line.append(u' ');
            break;
        case u'\n':
        case u'\v':
        case u'\f':
        // NEL (next line), the C1 line break.
        case 0x0085:
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
            line.append(u' ');
            break;
        default:
            line.append(ch);
        }
    }
    return line;
}

}

OneLineText::OneLineText(const QFont& font, Palette::Role color, QWidget* parent) : QWidget(parent), m_color(color)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void OneLineText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_line = oneLine(text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString OneLineText::shownText() const
{
    return QFontMetricsF(font()).elidedText(m_line, Qt::ElideRight, width());
}

QSize OneLineText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // One pixel beyond the rounded-up advance, so the whole line fits without being elided.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_line))) + 1,
            static_cast<int>(std::ceil(metrics.height()))};
}

QSize OneLineText::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    // Gives way down to the width of "…", or to the whole line when that is narrower: an empty
    // line has a size hint width of 0 + 1 = 1, so its minimum is 1.
    return {std::min(sizeHint().width(), static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("…"))))),
            static_cast<int>(std::ceil(metrics.height()))};
}

void OneLineText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    QColor color = Palette::color(m_color);
    if (!isEnabled())
        color.setAlphaF(0.4);
    painter.setPen(color);
    const QFontMetricsF metrics(font());
    // Places the baseline so that the line's full font height is centred vertically.
    const qreal y = (height() - metrics.height()) / 2.0 + metrics.ascent();
    painter.drawText(QPointF(0, y), shownText());
}

void OneLineText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
