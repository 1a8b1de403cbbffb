/*
 * Shows a spinner and its text only once work has gone on for delayMs. setWorking(true) starts a
 * single-shot delay, and its timeout makes the widget appear, start turning and notify screen
 * readers. setWorking(false) stops the delay; only if the indicator had appeared does it also stop
 * turning, announce the change and hide. m_working follows the caller, while m_showing tells
 * whether the indicator has appeared. A private accessible interface, registered with
 * AccessibleFactory, presents the widget as a progress bar named by its text.
 */
#include "ui/common/WorkingIndicator.h"

#include "ui/common/AccessibleFactory.h"
#include "ui/common/Spinner.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace {

constexpr int ringSize = 14;
constexpr int gap = 7;
constexpr int fontSize = 12;

QFont textFont()
{
    return Fonts::system(fontSize);
}

// A busy progress bar named by the text: what screen readers know as "work is going on".
class WorkingIndicatorAccessible : public QAccessibleWidget {
public:
    explicit WorkingIndicatorAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ProgressBar) {}

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name)
            return indicator()->text();
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // busy is read from isShowing() on every query, so a screen reader that asks later sees
        // the current state.
        state.busy = indicator()->isShowing();
        return state;
    }

private:
    WorkingIndicator* indicator() const { return static_cast<WorkingIndicator*>(widget()); }
};

}

WorkingIndicator::WorkingIndicator(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    // The function-local static runs the registration once, when the first indicator is built,
    // however many are created later.
    static const bool accessible = [] {
        AccessibleFactory::add("WorkingIndicator",
                               [](QWidget* widget) -> QAccessibleInterface* { return new WorkingIndicatorAccessible(widget); });
        return true;
    }();
    Q_UNUSED(accessible);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_delay.setSingleShot(true);
    m_delay.setInterval(delayMs);
    connect(&m_delay, &QTimer::timeout, this, &WorkingIndicator::appear);
    m_turn.setInterval(Spinner::stepMs);
    // Each tick moves on by one spoke and wraps at Spinner::spokes, so step 11 goes to 0.
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % Spinner::spokes;
        update();
    });
    // Hidden from the start; only appear() makes it visible.
    setVisible(false);
}

void WorkingIndicator::setWorking(bool working)
{
    // A repeated call changes nothing, so calling setWorking(true) again does not restart the
    // delay.
    if (working == m_working)
        return;
    m_working = working;
    if (working) {
        m_delay.start();
        return;
    }
    m_delay.stop();
    // Work that ended within the delay never showed, so nothing is hidden or announced.
    if (!m_showing)
        return;
    m_showing = false;
    m_turn.stop();
    // m_showing is cleared before the busy change is announced, just as appear() sets it before
    // announcing.
    announceBusy();
    setVisible(false);
}

void WorkingIndicator::appear()
{
    m_showing = true;
    m_step = 0;
    m_turn.start();
    setVisible(true);
    // The Alert event is raised on the widget as it becomes visible, before the busy change is
    // announced.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    announceBusy();
}

void WorkingIndicator::announceBusy()
{
    // Only the busy flag is marked as changed; its value is read back from the interface's
    // state().
    QAccessible::State busy;
    busy.busy = true;
    AccessibleFactory::stateChanged(this, busy);
}

QSize WorkingIndicator::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    const QMargins margins = contentsMargins();
    // The width is ring, gap and text in a row inside the margins. The height is the taller of the
    // ring and the text line: a 14-pixel ring against a 16-pixel line gives 16 plus the margins.
    return {margins.left() + ringSize + gap + metrics.horizontalAdvance(m_text) + margins.right(),
            margins.top() + std::max(ringSize, metrics.height()) + margins.bottom()};
}

QSize WorkingIndicator::minimumSizeHint() const
{
    return sizeHint();
}

void WorkingIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = contentsRect();
    // The ring's centre sits half a ring in from the content's left edge, and half a pixel below
    // its middle line.
    Spinner::paint(painter, QPointF(area.left() + ringSize / 2.0, area.center().y() + 0.5), ringSize, m_step,
                   Palette::secondary());
    painter.setFont(textFont());
    painter.setPen(Palette::secondary());
    // The text starts past the ring and the gap, 21 pixels in, and is centred vertically like the
    // ring.
    painter.drawText(area.adjusted(ringSize + gap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
