#include "ui/shell/LoadingView.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QPainter>

namespace {

constexpr int ringSize = 22;
constexpr int spokes = 12;
constexpr int labelGap = 12;

}

LoadingView::LoadingView(const QString& label, QWidget* parent) : QWidget(parent), m_label(label)
{
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
}

void LoadingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void LoadingView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void LoadingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = Fonts::system(13);
    const QFontMetrics metrics(font);
    const int total = ringSize + labelGap + metrics.height();
    const QPointF centre(width() / 2.0, (height() - total) / 2.0 + ringSize / 2.0);

    // Twelve spokes, the newest darkest, fading behind it.
    QColor colour = Palette::secondary();
    for (int i = 0; i < spokes; ++i) {
        const int age = (m_step - i + spokes) % spokes;
        colour.setAlphaF(1.0 - 0.75 * age / (spokes - 1));
        QPen pen(colour, 2.2, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.save();
        painter.translate(centre);
        painter.rotate(360.0 * i / spokes);
        painter.drawLine(QPointF(0, -ringSize / 2.0 + 1), QPointF(0, -ringSize / 4.0));
        painter.restore();
    }

    painter.setFont(font);
    painter.setPen(Palette::secondary());
    const QRectF text(0, centre.y() + ringSize / 2.0 + labelGap, width(), metrics.height());
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop, m_label);
}
