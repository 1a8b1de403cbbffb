/*
 * Builds one checkable sidebar row tied to an AppModel section. A click only asks the model to
 * switch to the row's section. The model's sectionChanged signal is what checks or unchecks the
 * row. The row never stores its selection: isSelected compares the model's section with m_section
 * on each call, and painting and titleFont both read it, so a repaint after a model change
 * restyles the row. The size hints measure the semibold title, so the measured width does not
 * depend on selection. The accessible interface is registered once per process, when the first row
 * is built.
 */
#include "ui/sidebar/NavRow.h"

#include "app/AppModel.h"
#include "ui/common/AccessibleFactory.h"
#include "ui/common/FocusRing.h"
#include "ui/common/PointingHand.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbols.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int padding = 10;
constexpr int symbolColumn = 17;
constexpr int symbolFontSize = 14;
constexpr int spacing = 10;
constexpr int titleFontSize = 13;
constexpr qreal cornerRadius = 7;

}

NavRow::NavRow(AppModel& model, const QString& title, const QString& symbol, LibrarySection section, QWidget* parent)
    : QAbstractButton(parent), m_model(model), m_title(title), m_symbol(symbol), m_section(std::move(section))
{
    // The lambda runs only for the first NavRow constructed, so the factory entry for "NavRow" is
    // added once, however many rows exist.
    static const bool accessible = [] {
        // A tab, selected while its section is shown.
        AccessibleFactory::add("NavRow", [](QWidget* widget) -> QAccessibleInterface* {
            // The cast relies on this entry being used only for widgets registered under the name
            // "NavRow".
            auto* row = static_cast<NavRow*>(widget);
            return new AccessibleFactory::PressableButton(row, QAccessible::PageTab, [row](QAccessible::State& state) {
                state.selectable = true;
                // The state is read when the tool asks, so it follows the model without the row
                // keeping a copy.
                state.selected = row->isSelected();
            });
        });
        return true;
    }();
    Q_UNUSED(accessible);
    setAccessibleName(title);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setPointingHand(this);
    // Checked while selected (screen readers hear it as the selected tab); only the model's section
    // changes it.
    setCheckable(true);
    // The initial check state mirrors the model, so a row built for the current section starts
    // checked.
    setChecked(isSelected());
    // The click only requests the change. The check state is updated later, when the model emits
    // sectionChanged.
    connect(this, &QAbstractButton::clicked, this, [this] { m_model.setSection(m_section); });
    connect(&m_model, &AppModel::sectionChanged, this, [this] {
        // A mismatch means this row just gained or lost the selection. Assistive tools are told
        // about the selection change before the check state catches up. Rows whose state did not
        // change stay silent.
        if (isChecked() != isSelected()) {
            QAccessible::State selection;
            selection.selected = true;
            AccessibleFactory::stateChanged(this, selection);
        }
        setChecked(isSelected());
        update();
    });
}

// QAbstractButton calls this on a click instead of toggling. Resetting it from the model means a
// click on the selected row leaves it checked, and a click on another row stays unchecked until
// the model changes.
void NavRow::nextCheckState()
{
    setChecked(isSelected());
}

bool NavRow::isSelected() const
{
    return m_model.section() == m_section;
}

QFont NavRow::titleFont() const
{
    return Fonts::system(titleFontSize, isSelected() ? QFont::DemiBold : QFont::Normal);
}

QSize NavRow::sizeHint() const
{
    // Sized for the wider (semibold) title, so selecting a row never changes the layout.
    const QFontMetrics metrics(Fonts::system(titleFontSize, QFont::DemiBold));
    // The taller of the text line and the symbol box sets the content height. At symbolFontSize 14
    // the box is boxForFont(14) = 17 pixels.
    const int height = std::max(metrics.height(), Symbols::boxForFont(symbolFontSize));
    // The width is 10 + 17 + 10 + the title's advance + 10. The height is 10 + the content height
    // + 10.
    return {padding + symbolColumn + spacing + metrics.horizontalAdvance(m_title) + padding, padding + height + padding};
}

QSize NavRow::minimumSizeHint() const
{
    // This lets the title column shrink to nothing. paintEvent elides the title to whatever width
    // remains.
    return {padding + symbolColumn + spacing + padding, sizeHint().height()};
}

void NavRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isSelected()) {
        QPainterPath shape;
        // The highlight covers the whole widget rect, corners rounded by the same radius as the
        // focus ring.
        shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(shape, Palette::selection());
    }
    const QColor ink = Palette::ink();
    const int box = Symbols::boxForFont(symbolFontSize);
    // The box is centred in the 17-pixel column and in the row's height. With box 17 the x offset
    // is 10 + (17 − 17) / 2 = 10.
    Symbols::paint(painter, QRectF(padding + (symbolColumn - box) / 2.0, (height() - box) / 2.0, box, box), m_symbol, ink);

    const QFont font = titleFont();
    const QFontMetrics metrics(font);
    const int x = padding + symbolColumn + spacing;
    // The text starts at x = 10 + 17 + 10 = 37 and stops 10 pixels short of the right edge.
    const QRect textRect(x, 0, width() - x - padding, height());
    painter.setFont(font);
    painter.setPen(ink);
    // The title is measured with the font it is drawn in, which is semibold or regular by
    // selection, before eliding on the right.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(m_title, Qt::ElideRight, textRect.width()));
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), cornerRadius);
}
