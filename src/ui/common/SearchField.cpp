/*
 * Builds the search box as one row: glass, frameless line edit, clear button and hint label. It
 * also paints the rounded background behind them. User edits, the clear button, setText and
 * setHint all end in updateTrailing, which decides from the current text which of the two trailing
 * widgets shows. The field only reports: edits and clears go out as signals, and the owner's text
 * comes back through setText.
 */
#include "ui/common/SearchField.h"

#include "ui/common/PlainText.h"
#include "ui/common/SymbolButton.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/ThemeColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <climits>

namespace {

constexpr qreal cornerRadius = 7;
constexpr int glassFontSize = 13;
constexpr int hintFontSize = 10;

}

SearchField::SearchField(const QString& placeholder, const QString& accessibleName, const QString& clearToolTip,
                         Look look, QWidget* parent)
    : QWidget(parent), m_look(look)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(look.padding, look.padding, look.padding, look.padding);
    row->setSpacing(look.spacing);

    m_glass = new SymbolView(QStringLiteral("magnifyingglass"), Symbols::boxForFont(glassFontSize), Palette::Role::Secondary);
    row->addWidget(m_glass, 0, Qt::AlignVCenter);

    m_edit = new QLineEdit;
    m_edit->setFrame(false);
    // Lifts QLineEdit's default length limit, so a long set or pasted text is not cut short.
    m_edit->setMaxLength(INT_MAX);
    m_edit->setFont(Fonts::system(look.fontPixelSize));
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(accessibleName);
    m_edit->setTextMargins(0, 0, 0, 0);
    ThemeColors::bindForeground(m_edit, Palette::Role::Ink);
    ThemeColors::bind(m_edit, QPalette::PlaceholderText, Palette::Role::Secondary);
    ThemeColors::bind(m_edit, QPalette::Base, Palette::Role::Paper);
    ThemeColors::bind(m_edit, QPalette::Highlight, Palette::Role::Accent);
    ThemeColors::bind(m_edit, QPalette::HighlightedText, Palette::Role::OnAccent);
    row->addWidget(m_edit, 1, Qt::AlignVCenter);

    const int clearBox = Symbols::boxForFont(look.fontPixelSize + 1);
    m_clear = new SymbolButton(QStringLiteral("xmark.circle.fill"), clearBox, Palette::Role::Secondary, clearToolTip);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);

    m_hint = PlainText::label(QString(), Fonts::system(hintFontSize), Palette::Role::Secondary);
    row->addWidget(m_hint, 0, Qt::AlignVCenter);

    // textEdited fires for user edits only, not for setText, so the owner's echo through setText
    // emits nothing back.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        updateTrailing();
        Q_EMIT textEdited(text);
    });
    // QLineEdit::clear does not emit textEdited, so the clear button reports through its own
    // cleared signal instead.
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        m_edit->clear();
        updateTrailing();
        Q_EMIT cleared();
    });
    updateTrailing();
}

QString SearchField::text() const
{
    return m_edit->text();
}

void SearchField::setText(const QString& text)
{
    // updateTrailing runs even when the text is equal, so setText with the current text still
    // refreshes the trailing slot.
    if (m_edit->text() != text)
        m_edit->setText(text);
    updateTrailing();
}

void SearchField::setHint(const QString& hint)
{
    PlainText::setText(m_hint, hint);
    updateTrailing();
}

void SearchField::updateTrailing()
{
    const bool empty = m_edit->text().isEmpty();
    m_clear->setVisible(!empty);
    // With hint "Ctrl+F": an empty text shows the hint and hides the clear button, and any text
    // shows only the clear button. With an empty hint and an empty text, neither shows.
    m_hint->setVisible(empty && !m_hint->text().isEmpty());
}

void SearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The quarter-pixel inset keeps the half-pixel outline inside the widget. The fill uses the
    // same shape whether or not it is outlined.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius, cornerRadius);
    painter.fillPath(shape, Palette::paper());
    if (m_look.outlined) {
        painter.setPen(QPen(Palette::rule(), 0.5));
        painter.drawPath(shape);
    }
}
