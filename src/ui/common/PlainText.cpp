/*
 * Helpers that keep data text literal: labels are forced into plain-text format, tooltips are
 * escaped through Qt::convertFromPlainText, and action texts have & doubled.
 */
#include "ui/common/PlainText.h"

#include "ui/common/AccessibleHeading.h"
#include "ui/theme/ThemeColors.h"

#include <QLabel>
#include <QTextDocument>

namespace PlainText {

QString toolTip(const QString& text)
{
    // An empty text stays empty rather than becoming markup, so no tooltip shows.
    if (text.isEmpty())
        return {};
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

namespace {

QLabel* makeLabel(const QString& text, const QFont& font, Palette::Role color, QWidget* parent, bool heading)
{
    auto* label = new QLabel(parent);
    // Before the text: its first change makes the label's accessible interface.
    if (heading)
        AccessibleHeading::mark(label);
    label->setFont(font);
    setText(label, text);
    ThemeColors::bindForeground(label, color);
    return label;
}

}

QLabel* label(const QString& text, const QFont& font, Palette::Role color, QWidget* parent)
{
    return makeLabel(text, font, color, parent, false);
}

QLabel* heading(const QString& text, const QFont& font, Palette::Role color, QWidget* parent)
{
    return makeLabel(text, font, color, parent, true);
}

void setText(QLabel* label, const QString& text)
{
    // The format is set before the text, so QLabel never detects rich text in it automatically.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QString actionText(const QString& text)
{
    QString escaped = text;
    // E.g. "R&D" becomes "R&&D", which shows as "R&D" with no mnemonic.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

}
