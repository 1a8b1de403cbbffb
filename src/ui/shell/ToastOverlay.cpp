/*
 * Shows the model's toast text in an ink capsule with a check mark. Whenever the model's toast
 * changes, `refresh` hides the widget or re-places and shows it. The widget also watches its
 * parent's resizes to stay centred near the bottom edge. `sizeHint` sizes the capsule to fit the
 * text, and `paintEvent` draws it, cutting the text short when the capsule is narrower than it.
 */
#include "ui/shell/ToastOverlay.h"

#include "app/AppModel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbols.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int fontSize = 13;
constexpr int horizontalPadding = 18;
constexpr int verticalPadding = 12;
constexpr int symbolSpacing = 6;
// The capsule never reaches closer than this to its parent's sides; a longer text is elided.
constexpr int sideMargin = 40;

QFont toastFont()
{
    return Fonts::system(fontSize);
}

// Screen readers announce what appears with the alert role; a plain widget would be passed over.
QAccessibleInterface* toastAccessible(const QString&, QObject* object)
{
    if (auto* toast = qobject_cast<ToastOverlay*>(object))
        return new QAccessibleWidget(toast, QAccessible::AlertMessage);
    return nullptr;
}

}

ToastOverlay::ToastOverlay(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The static initialiser installs the accessibility factory only once per process, however
    // many toasts are built.
    static const bool accessible = (QAccessible::installFactory(toastAccessible), true);
    Q_UNUSED(accessible);
    // The filter lets the toast re-centre itself whenever the parent is resized or lays out again.
    parent->installEventFilter(this);
    connect(&m_model, &AppModel::toastChanged, this, &ToastOverlay::refresh);
    refresh();
}

QSize ToastOverlay::sizeHint() const
{
    const QFontMetrics metrics(toastFont());
    const int symbol = Symbols::boxForFont(fontSize);
    const int height = std::max(metrics.height(), symbol) + 2 * verticalPadding;
    // The text's real advance, rounded up: an advance rounded down would elide the last character.
    const int text = static_cast<int>(std::ceil(QFontMetricsF(toastFont()).horizontalAdvance(m_text))) + 1;
    int width = 2 * horizontalPadding + symbol + symbolSpacing + text;
    if (parentWidget())
        width = std::min(width, std::max(height, parentWidget()->width() - 2 * sideMargin));
    return {width, height};
}

bool ToastOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QWidget::eventFilter(watched, event);
}

void ToastOverlay::refresh()
{
    // No toast and an empty toast both become an empty text, which hides the capsule.
    m_text = m_model.toast().value_or(QString());
    setAccessibleName(m_text);
    if (m_text.isEmpty()) {
        hide();
        return;
    }
    // Screen readers speak an alert as it becomes visible: a new text on a toast already shown
    // appears afresh.
    hide();
    place();
    show();
    raise();
    update();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void ToastOverlay::place()
{
    if (!parentWidget())
        return;
    const QSize size = sizeHint();
    const QWidget* parent = parentWidget();
    // The capsule is centred horizontally. For example, a parent 800 wide and a capsule 200 wide
    // put it at x = 300, with its bottom `bottomMargin` pixels above the parent's bottom.
    setGeometry((parent->width() - size.width()) / 2, parent->height() - bottomMargin - size.height(), size.width(),
                size.height());
}

void ToastOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect());
    QPainterPath path;
    // A radius of half the height turns both ends into semicircles.
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, Palette::ink());

    const QFont font = toastFont();
    const QFontMetrics metrics(font);
    const int symbol = Symbols::boxForFont(fontSize);
    const QRectF symbolRect(horizontalPadding, (height() - symbol) / 2.0, symbol, symbol);
    Symbols::paint(painter, symbolRect, QStringLiteral("checkmark"), Palette::paper());

    const int textLeft = horizontalPadding + symbol + symbolSpacing;
    // The text gets what is left after the padding and the symbol; `elidedText` cuts it with an
    // ellipsis when it does not fit.
    const int textWidth = width() - textLeft - horizontalPadding;
    painter.setFont(font);
    painter.setPen(Palette::paper());
    painter.drawText(QRect(textLeft, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     metrics.elidedText(m_text, Qt::ElideRight, textWidth));
}
