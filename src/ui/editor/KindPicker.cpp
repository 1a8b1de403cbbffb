/*
 * Shows the entry's kind as a row of exclusive toggle segments on a painted track, beside a
 * caption. KindPicker makes one KindSegment per entry of `kinds`, checks the one matching the
 * starting kind and adds them all to a QButtonGroup. A KindTrack lays the segments out side by
 * side, paints the rounded track behind them and repaints whenever the group toggles, so the
 * separator lines follow the choice. Each segment's toggled signal updates m_kind and emits
 * kindEdited when a new kind is chosen. KindSegment paints its own accent fill, text and focus
 * ring, and registers its accessibility interface once.
 */
#include "ui/editor/KindPicker.h"

#include "ui/common/AccessibleFactory.h"
#include "ui/common/FocusRing.h"
#include "ui/common/PlainText.h"
#include "ui/common/PointingHand.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int labelFontSize = 13;
constexpr qreal selectedInset = 2;
constexpr qreal selectedRadius = 4;
constexpr double pressedOpacity = 0.8;

// The segment order follows this array; KindPicker::segment maps Concept to index 0 and Comparison
// to index 1 on that basis.
constexpr EntryKind kinds[] = {EntryKind::Concept, EntryKind::Comparison};

// The rounded track behind the options, with a thin line between two options that are not chosen.
class KindTrack : public QWidget {
public:
    explicit KindTrack(const QList<KindSegment*>& segments, QWidget* parent = nullptr)
        : QWidget(parent), m_segments(segments)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (KindSegment* segment : segments)
            row->addWidget(segment);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A half-pixel inset places the 1-pixel outline wholly inside the widget.
        const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(face, KindPicker::trackRadius, KindPicker::trackRadius);
        painter.fillPath(path, Palette::index());
        painter.setPen(QPen(Palette::rule(), 1));
        painter.drawPath(path);
        // A separator is skipped next to a chosen segment, whose accent fill already marks the
        // edge: with three segments and the first chosen, only the line between the second and
        // third is drawn.
        for (qsizetype i = 1; i < m_segments.size(); ++i) {
            if (m_segments.at(i - 1)->isChecked() || m_segments.at(i)->isChecked())
                continue;
            const qreal x = m_segments.at(i)->geometry().left();
            // The line stops 6 pixels short of the top and bottom edges.
            painter.drawLine(QPointF(x, 6), QPointF(x, height() - 6));
        }
    }

private:
    QList<KindSegment*> m_segments;
};

}

KindSegment::KindSegment(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    // A function-local static is initialised only once, so the factory is registered a single time
    // however many segments are made.
    static const bool accessible = [] {
        // One of two radio buttons, checked while chosen.
        AccessibleFactory::add("KindSegment", [](QWidget* widget) -> QAccessibleInterface* {
            auto* segment = static_cast<KindSegment*>(widget);
            return new AccessibleFactory::PressableButton(segment, QAccessible::RadioButton,
                                                          [segment](QAccessible::State& state) {
                                                              state.checkable = true;
                                                              state.checked = segment->isChecked();
                                                          });
        });
        return true;
    }();
    Q_UNUSED(accessible);
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    setAutoExclusive(true);
    setFocusPolicy(Qt::TabFocus);
    setFont(Fonts::system(fontSize));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setPointingHand(this);
}

QSize KindSegment::sizeHint() const
{
    // Text advance plus padding on both sides: text 52 pixels wide gives a 76 by 26 segment.
    return {QFontMetrics(font()).horizontalAdvance(text()) + 2 * horizontalPadding, segmentHeight};
}

void KindSegment::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(pressedOpacity);
    // The fill and the focus ring sit 2 pixels inside the segment, leaving the track's outline
    // visible around them.
    const QRectF face = QRectF(rect()).adjusted(selectedInset, selectedInset, -selectedInset, -selectedInset);
    if (isChecked()) {
        QPainterPath path;
        path.addRoundedRect(face, selectedRadius, selectedRadius);
        painter.fillPath(path, Palette::accent());
    }
    painter.setFont(font());
    // `onAccent` text on the accent fill when chosen, `ink` on the bare track otherwise.
    painter.setPen(isChecked() ? Palette::onAccent() : Palette::ink());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, face, selectedRadius);
}

KindPicker::KindPicker(EntryKind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    setAccessibleName(QStringLiteral("词条形式"));
    auto* group = new QButtonGroup(this);
    for (EntryKind option : kinds) {
        auto* segment = new KindSegment(label(option));
        // The initial check happens before the toggled connection below, so building the picker
        // emits no kindEdited.
        segment->setChecked(option == kind);
        group->addButton(segment);
        m_segments.append(segment);
        connect(segment, &QAbstractButton::toggled, this, [this, option](bool checked) {
            // The segment losing its check also emits toggled (with false); only the newly checked
            // one, and only for a different kind, changes m_kind.
            if (!checked || option == m_kind)
                return;
            m_kind = option;
            Q_EMIT kindEdited(option);
        });
    }
    auto* track = new KindTrack(m_segments);
    // buttonToggled fires for both the segment losing and the one gaining the check; repainting
    // the track redraws the separators for the new choice.
    connect(group, &QButtonGroup::buttonToggled, track, qOverload<>(&QWidget::update));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(labelSpacing);
    row->addWidget(PlainText::label(QStringLiteral("词条形式"), Fonts::system(labelFontSize), Palette::Role::Ink));
    row->addWidget(track);
    row->addStretch(1);
}

QString KindPicker::label(EntryKind kind)
{
    return kind == EntryKind::Comparison ? QStringLiteral("对比学习单元") : QStringLiteral("单个概念");
}

KindSegment* KindPicker::segment(EntryKind kind) const
{
    // The index relies on the order in `kinds`.
    return m_segments.at(kind == EntryKind::Comparison ? 1 : 0);
}
