/*
 * Builds the index column's search row from a symbol, the line edit, the shortcut hint and the
 * clear button. User edits and the clear button both report through `edited`. `showEnd` switches
 * the row's end between the hint and the clear button, and `paintEvent` draws the rounded paper
 * background behind the row.
 */
#include "ui/list/SearchBox.h"

#include "ui/common/PlainText.h"
#include "ui/list/SymbolButton.h"
#include "ui/shell/Commands.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/ThemeColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <limits>

namespace {

constexpr int padding = 10;
constexpr int spacing = 7;
constexpr qreal radius = 7;
// The symbols stand beside the system's body text (13 pixels).
constexpr int symbolFont = 13;

}

SearchBox::SearchBox(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);

    const int box = Symbols::boxForFont(symbolFont);
    layout->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), box, Palette::Role::Secondary));

    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setFont(Fonts::system(12));
    m_field->setPlaceholderText(QStringLiteral("找一个概念…"));
    m_field->setAccessibleName(QStringLiteral("搜索词条"));
    // QLineEdit caps text at 32767 characters by default; this raises the cap to the largest int.
    m_field->setMaxLength(std::numeric_limits<int>::max());
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setTextMargins(0, 0, 0, 0);
    ThemeColors::bindForeground(m_field, Palette::Role::Ink);
    ThemeColors::bind(m_field, QPalette::Base, Palette::Role::Paper);
    ThemeColors::bind(m_field, QPalette::PlaceholderText, Palette::Role::Secondary);
    ThemeColors::bind(m_field, QPalette::Highlight, Palette::Role::Accent);
    ThemeColors::bind(m_field, QPalette::HighlightedText, Palette::Role::OnAccent);
    layout->addWidget(m_field, 1);

    m_hint = PlainText::label(Commands::shortcutText(Commands::Id::SearchEntries), Fonts::system(10),
                              Palette::Role::Secondary, this);
    layout->addWidget(m_hint);

    m_clear = new SymbolButton(QStringLiteral("xmark.circle.fill"), box, Palette::Role::Secondary,
                               QStringLiteral("清空搜索"), this);
    layout->addWidget(m_clear);

    // `textEdited` fires only for user changes, not for `setText`, which is why `setText` reports
    // nothing.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        showEnd(text);
        Q_EMIT edited(text);
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        // `clear()` is programmatic and does not raise `textEdited`, so the handler updates the
        // end and emits `edited` itself.
        m_field->clear();
        showEnd({});
        Q_EMIT edited({});
    });
    // This is the empty starting state, with the hint shown and the clear button hidden.
    showEnd({});
}

void SearchBox::setText(const QString& text)
{
    // Equal text is left alone, so the cursor and selection stay where they are.
    if (m_field->text() != text)
        m_field->setText(text);
    showEnd(text);
}

void SearchBox::showEnd(const QString& text)
{
    // Any text, even spaces alone, can be cleared.
    m_hint->setVisible(text.isEmpty());
    m_clear->setVisible(!text.isEmpty());
}

void SearchBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rect is inset by half the 0.5-pixel pen, so the hairline stays inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath path;
    path.addRoundedRect(frame, radius, radius);
    painter.fillPath(path, Palette::paper());
    painter.setPen(QPen(Palette::rule(), 0.5));
    painter.drawPath(path);
}
