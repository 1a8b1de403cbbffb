#include "ui/common/PlainText.h"

#include "ui/theme/ThemeColors.h"

#include <QLabel>
#include <QTextDocument>
#include <QWidget>

namespace PlainText {

QString toolTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void setToolTip(QWidget* widget, const QString& text)
{
    widget->setToolTip(toolTip(text));
}

QLabel* label(const QString& text, const QFont& font, Palette::Role color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(font);
    setText(label, text);
    ThemeColors::bindForeground(label, color);
    return label;
}

void setText(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QString actionText(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

}
