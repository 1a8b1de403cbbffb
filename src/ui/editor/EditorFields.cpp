/*
 * Builds the boxed input fields of the entry form: a caption stacked over a box, a single-line box
 * around a frameless QLineEdit and a fixed-height box around a NoteEditor. Each box paints its own
 * rounded fill and outline through paintBox, and its child text widget has a transparent base so
 * that fill shows through. Each box passes focus on to its child. LineFieldBox watches its line
 * edit's focus events and repaints, so the outline can switch to the thicker accent colour while
 * the field has the focus.
 */
#include "ui/editor/EditorFields.h"

#include "ui/common/NoteEditor.h"
#include "ui/common/PlainText.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <climits>

namespace {

constexpr qreal outlineWidth = 1;
constexpr qreal focusOutlineWidth = 1.5;

// A rounded box with `index` fill and an outline, drawn inside the widget's rectangle.
void paintBox(QWidget* widget, qreal radius, const QColor& outline, qreal width)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on the path, so the rectangle is inset by half the pen width to keep
    // the whole outline inside the widget: a 100 by 30 widget with width 1.5 gives a face from
    // (0.75, 0.75) to (99.25, 29.25).
    const QRectF face = QRectF(widget->rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath path;
    path.addRoundedRect(face, radius, radius);
    painter.fillPath(path, Palette::index());
    painter.setPen(QPen(outline, width));
    painter.drawPath(path);
}

// Text widgets drawn by the style paint no background of their own: the box shows through.
void clearBase(QWidget* widget)
{
    QPalette palette = widget->palette();
    // Without this the line edit would paint its own Base colour over the `index` fill that the
    // parent box paints.
    palette.setColor(QPalette::Base, Qt::transparent);
    widget->setPalette(palette);
}

}

namespace EditorFields {

QLabel* caption(const QString& text, QWidget* parent)
{
    return PlainText::label(text, Fonts::system(captionFontSize, QFont::Medium), Palette::Role::Ink, parent);
}

QWidget* labelled(const QString& text, QWidget* box)
{
    // The stack has no parent here; the layout it is added to gives it one.
    auto* stack = new QWidget;
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(captionSpacing);
    layout->addWidget(caption(text));
    layout->addWidget(box);
    return stack;
}

}

LineFieldBox::LineFieldBox(const QString& placeholder, QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setMaxLength(INT_MAX);
    m_edit->setFont(Fonts::system(EditorFields::lineFontSize));
    m_edit->setPlaceholderText(placeholder);
    ThemeColors::bindForeground(m_edit, Palette::Role::Ink);
    ThemeColors::bind(m_edit, QPalette::PlaceholderText, Palette::Role::Secondary);
    clearBase(m_edit);
    // The box never has the focus itself (it forwards focus to the edit), so it learns of focus
    // changes only through this filter.
    m_edit->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    layout->addWidget(m_edit);
    // A click on the padding still puts the caret into the field.
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(m_edit);
}

bool LineFieldBox::eventFilter(QObject* watched, QEvent* event)
{
    // paintEvent picks the outline from m_edit->hasFocus(), so without this repaint the old
    // outline would stay until some other update.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // The event is not consumed, so the line edit still handles its own focus change.
    return QWidget::eventFilter(watched, event);
}

void LineFieldBox::paintEvent(QPaintEvent*)
{
    if (m_edit->hasFocus())
        paintBox(this, cornerRadius, Palette::accent(), focusOutlineWidth);
    else
        paintBox(this, cornerRadius, Palette::rule(), outlineWidth);
}

TextFieldBox::TextFieldBox(const QString& placeholder, int height, QWidget* parent) : QWidget(parent)
{
    // The padding comes out of this fixed height: a height of 65 leaves 55 pixels for the editor
    // after 5 pixels above and 5 below.
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_editor = new NoteEditor(this);
    m_editor->setPlaceholder(placeholder, NoteEditor::PlaceholderStyle::WhileEmpty);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(leadingPadding, padding, padding, padding);
    layout->addWidget(m_editor);
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(m_editor);
}

void TextFieldBox::paintEvent(QPaintEvent*)
{
    // Unlike LineFieldBox, the outline here stays `rule` whether or not the editor has the focus.
    paintBox(this, cornerRadius, Palette::rule(), outlineWidth);
}
