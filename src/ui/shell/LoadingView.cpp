/*
 * Draws a centred loading indicator: a spinner ring with a text label below it. A timer steps the
 * spinner only while the widget is shown, and each step repaints.
 */
#include "ui/shell/LoadingView.h"

#include "ui/common/Spinner.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QPainter>

namespace {

constexpr int ringSize = 22;
constexpr int labelGap = 12;

}

LoadingView::LoadingView(const QString& label, QWidget* parent) : QWidget(parent), m_label(label)
{
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_timer.setInterval(Spinner::stepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Wraps the step so it cycles through the spinner's spokes.
        m_step = (m_step + 1) % Spinner::spokes;
        update();
    });
}

void LoadingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The timer runs only while shown, so a hidden view causes no repaints.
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
    // Ring and label are centred as one block. Example: height 300 and text height 16 give total
    // 22 + 12 + 16 = 50, block top 125, ring centre 136.
    const QPointF centre(width() / 2.0, (height() - total) / 2.0 + ringSize / 2.0);

    Spinner::paint(painter, centre, ringSize, m_step, Palette::secondary());

    painter.setFont(font);
    painter.setPen(Palette::secondary());
    // The label starts labelGap below the ring's bottom edge: 136 + 11 + 12 = 159 in the example.
    const QRectF text(0, centre.y() + ringSize / 2.0 + labelGap, width(), metrics.height());
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop, m_label);
}
