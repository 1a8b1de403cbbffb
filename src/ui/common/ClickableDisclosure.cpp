/*
 * The header is a checkable button whose layout holds only the caller's label, after a left margin
 * that leaves room for the painted chevron. A factory, installed once, gives every header a button
 * interface for screen readers. `ClickableDisclosure` stacks the header over a hidden content
 * holder. Header clicks and `setExpanded` both set `m_expanded` and then run `showContent`, which
 * builds factory content on the first expansion and shows the holder only while expanded with
 * content.
 */
#include "ui/common/ClickableDisclosure.h"

#include "ui/common/FocusRing.h"
#include "ui/common/PointingHand.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbols.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Passed to `Symbols::boxForFont` both for painting the chevron and for the size hints, so the two
// agree.
constexpr int chevronFontSize = 10;

// What a screen reader reads of the label widget: its own accessible name, else the texts of the labels
// in it, in order.
QString labelText(QWidget* label)
{
    // No label yet: the name is empty.
    if (!label)
        return {};
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label)) {
        const QString name = accessible->text(QAccessible::Name);
        if (!name.isEmpty())
            return name;
    }
    // Fallback: the texts of all nested labels joined with spaces, empty ones skipped.
    QStringList texts;
    for (QLabel* child : label->findChildren<QLabel*>()) {
        if (!child->text().isEmpty())
            texts.append(child->text());
    }
    return texts.join(QLatin1Char(' '));
}

// The header as screen readers see it: a button named by its accessible name (or its label's), whose
// value says whether the group is open.
class DisclosureHeaderAccessible : public QAccessibleWidget {
public:
    explicit DisclosureHeaderAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button)
    {
        addControllingSignal(QStringLiteral("toggled(bool)"));
    }

    QString text(QAccessible::Text type) const override
    {
        auto* header = static_cast<DisclosureHeader*>(widget());
        switch (type) {
        case QAccessible::Value:
            return header->stateText();
        case QAccessible::Name:
            // A name set on the header wins over its label's text.
            return header->accessibleName().isEmpty() ? labelText(header->label()) : header->accessibleName();
        default:
            return QAccessibleWidget::text(type);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        // Expanded follows the checked state and collapsed is its inverse, so exactly one of them
        // is set.
        state.expanded = static_cast<DisclosureHeader*>(widget())->isChecked();
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        // `click()` toggles the check state and emits `clicked`, so a reader's press takes the
        // same path as a mouse click.
        if (action == pressAction())
            static_cast<DisclosureHeader*>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }

    // The label is part of the header's name; the header has no accessible children.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* disclosureAccessibleFactory(const QString& className, QObject* object)
{
    // Any other class gets nullptr, so Qt goes on looking for its interface elsewhere.
    if (className == QLatin1String("DisclosureHeader") && object && object->isWidgetType())
        return new DisclosureHeaderAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

void installAccessibleFactory()
{
    // The static is initialised on the first header only, so the factory is installed once.
    static const bool installed = [] {
        QAccessible::installFactory(disclosureAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

}

DisclosureHeader::DisclosureHeader(QWidget* parent) : QAbstractButton(parent)
{
    installAccessibleFactory();
    setCheckable(true);
    // Reached with Tab; a mouse click does not move the focus here.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setPointingHand(this);
    auto* row = new QHBoxLayout(this);
    // Example: 12 + 5 = 17 pixels on the left hold the chevron and the gap before the label.
    row->setContentsMargins(chevronColumn + spacing, 0, 0, 0);
    row->setSpacing(0);
}

void DisclosureHeader::setLabel(QWidget* label)
{
    auto* row = static_cast<QHBoxLayout*>(layout());
    // Removes the old label's item and the old stretch; deleting a layout item leaves its widget
    // alone, so the old label is deleted separately.
    while (QLayoutItem* item = row->takeAt(0))
        delete item;
    if (m_label)
        m_label->deleteLater();
    m_label = label;
    label->setParent(this);
    // Mouse events pass through the label to the button, so clicks on the label toggle too.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label, 0, Qt::AlignVCenter);
    // The stretch keeps the label at the left; the empty rest of the row still belongs to the
    // button.
    row->addStretch(1);
    updateGeometry();
}

QString DisclosureHeader::stateText() const
{
    return isChecked() ? QStringLiteral("已展开") : QStringLiteral("已收起");
}

QSize DisclosureHeader::sizeHint() const
{
    const QSize label = m_label ? m_label->sizeHint() : QSize(0, 0);
    const int box = Symbols::boxForFont(chevronFontSize);
    // Example: a label of 80×14 and a chevron box taller than 14 give 97 wide by the box's height.
    return {chevronColumn + spacing + label.width(), std::max(box, label.height())};
}

QSize DisclosureHeader::minimumSizeHint() const
{
    const QSize label = m_label ? m_label->minimumSizeHint() : QSize(0, 0);
    const int box = Symbols::boxForFont(chevronFontSize);
    return {chevronColumn + spacing + label.width(), std::max(box, label.height())};
}

void DisclosureHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int box = Symbols::boxForFont(chevronFontSize);
    // The centre of the chevron column; rotating about it turns the right-pointing chevron
    // downwards while checked.
    const QPointF centre(chevronColumn / 2.0, height() / 2.0);
    painter.translate(centre);
    if (isChecked())
        painter.rotate(90);
    Symbols::paint(painter, QRectF(-box / 2.0, -box / 2.0, box, box), QStringLiteral("chevron.right"),
                   Palette::secondary(), Symbols::Weight::Semibold);
    // Back to widget coordinates, so the focus ring covers the whole row.
    painter.resetTransform();
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), 4);
}

ClickableDisclosure::ClickableDisclosure(QWidget* parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_header = new DisclosureHeader(this);
    m_layout->addWidget(m_header);
    m_contentHolder = new QWidget(this);
    auto* holderLayout = new QVBoxLayout(m_contentHolder);
    holderLayout->setContentsMargins(contentIndent, 0, 0, 0);
    holderLayout->setSpacing(0);
    // Hidden from the start, matching `m_expanded` being false.
    m_contentHolder->hide();
    m_layout->addWidget(m_contentHolder);
    // `clicked` carries the checked state after the toggle, which becomes the expanded state.
    connect(m_header, &QAbstractButton::clicked, this, [this](bool checked) {
        m_expanded = checked;
        showContent();
        Q_EMIT expandedChanged(checked);
    });
}

void ClickableDisclosure::setLabel(QWidget* label)
{
    m_header->setLabel(label);
}

void ClickableDisclosure::setContent(QWidget* content)
{
    if (m_content)
        m_content->deleteLater();
    // A pending factory is dropped, so it can never replace content that was given directly.
    m_factory = nullptr;
    m_content = content;
    m_contentHolder->layout()->addWidget(content);
    showContent();
}

void ClickableDisclosure::setContentFactory(std::function<QWidget*()> factory)
{
    // The factory runs only while there is no content, so after `setContent` it is never called.
    m_factory = std::move(factory);
    showContent();
}

void ClickableDisclosure::setExpanded(bool expanded)
{
    m_expanded = expanded;
    // `setChecked` does not emit `clicked`, so `expandedChanged` stays silent here.
    m_header->setChecked(expanded);
    showContent();
}

void ClickableDisclosure::showContent()
{
    // The factory is called once and then cleared; if it returns null, the holder stays hidden on
    // every later expansion.
    if (m_expanded && !m_content && m_factory) {
        m_content = m_factory();
        m_factory = nullptr;
        if (m_content)
            m_contentHolder->layout()->addWidget(m_content);
    }
    m_contentHolder->setVisible(m_expanded && m_content);
}
