/*
 * Draws a reading collection as a row of thin bars, one for each position that pathWindow returns,
 * with the selected entry's bar in the accent colour. setCollection reuses the PathBar buttons it
 * already has, creates more only as needed and hides the surplus. Each PathBar stores the entry ID
 * that its click reports through entryChosen.
 */
#include "ui/list/PathStrip.h"

#include "ui/common/FocusRing.h"
#include "ui/common/PlainToolTip.h"
#include "ui/common/PointingHand.h"
#include "ui/list/PathWindow.h"
#include "ui/theme/Palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int barHeight = 5;
constexpr qreal barRadius = 1.5;
constexpr int barSpacing = 3;
constexpr int maximumBars = 24;

}

PathBar::PathBar(QWidget* parent) : QAbstractButton(parent)
{
    // An ignored width with a 1-pixel hint, plus stretch 1 in the layout, makes all visible bars
    // share the strip's width equally.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(PathStrip::height);
    setFocusPolicy(Qt::TabFocus);
    setPointingHand(this);
}

void PathBar::setPlace(qsizetype position, const QString& entryID, bool current)
{
    // Names change only with the position; position 0 gets the tooltip 学习单元 1, because the number
    // shown counts from one.
    if (position != m_position) {
        m_position = position;
        const QString number = QString::number(position + 1);
        PlainToolTip::setAccessibleName(this, QStringLiteral("前往学习单元 ") + number);
        PlainToolTip::set(this, QStringLiteral("学习单元 ") + number);
    }
    m_entryID = entryID;
    if (current != m_current) {
        m_current = current;
        update();
    }
    setVisible(true);
}

QSize PathBar::sizeHint() const
{
    return {1, PathStrip::height};
}

QSize PathBar::minimumSizeHint() const
{
    return {1, PathStrip::height};
}

void PathBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 5-pixel bar centred vertically across the full width; for a height of 11 it starts at y =
    // 3.
    const QRectF bar(0, (height() - barHeight) / 2.0, width(), barHeight);
    QPainterPath path;
    path.addRoundedRect(bar, barRadius, barRadius);
    QColor color = m_current ? Palette::accent() : Palette::rule();
    // A pressed bar draws with its brightness divided by 1.2.
    if (isDown())
        color = color.darker(120);
    painter.fillPath(path, color);
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), 3);
}

PathStrip::PathStrip(QWidget* parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(barSpacing);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PathStrip::setCollection(const ReadingCollection& collection, std::optional<qsizetype> current,
                              const std::optional<QString>& selectedID)
{
    const QList<qsizetype> positions = pathWindow(collection.entryIDs.size(), current);
    while (m_bars.size() < positions.size() && m_bars.size() < maximumBars) {
        auto* bar = new PathBar(this);
        connect(bar, &QAbstractButton::clicked, this, [this, bar] { Q_EMIT entryChosen(bar->entryID()); });
        m_layout->addWidget(bar, 1);
        m_bars.append(bar);
    }
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        PathBar* bar = m_bars.at(i);
        if (i < positions.size()) {
            const QString& id = collection.entryIDs.at(positions.at(i));
            // A bar is marked current by comparing its entry with the selected ID, not with the
            // `current` position passed in.
            bar->setPlace(positions.at(i), id, selectedID && *selectedID == id);
        } else {
            bar->setVisible(false);
        }
    }
}

QList<PathBar*> PathStrip::bars() const
{
    QList<PathBar*> shown;
    for (PathBar* bar : m_bars) {
        // isHidden reflects only an explicit hide, so the bars placed by the last setCollection
        // are listed even while the strip itself is hidden.
        if (!bar->isHidden())
            shown.append(bar);
    }
    return shown;
}
