/*
 * Builds a row widget holding a symbol view and a text label in one colour, with no margins and 6
 * pixels between them. A stretch follows them, so the pair keeps to the left. Both public builders
 * go through symbolRow and differ only in whether the text is a heading.
 */
#include "ui/common/SymbolLabel.h"

#include "ui/common/PlainText.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

QWidget* symbolRow(const QString& symbol, const QString& text, const QFont& font, Palette::Role color,
                   QWidget* parent, bool heading, QLabel** textLabel)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The symbol box follows the font's pixel size when one is set, else its point size. A font
    // sized in points has a pixel size of -1, so a 12 pt font asks for the box of size 12.
    const qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    layout->addWidget(new SymbolView(symbol, Symbols::boxForFont(size), color, Symbols::Weight::Regular, row));
    QLabel* label = heading ? PlainText::heading(text, font, color, row) : PlainText::label(text, font, color, row);
    layout->addWidget(label);
    layout->addStretch(1);
    // `textLabel` is optional. The label's parent is the row, so the pointer handed out is valid
    // only as long as the row exists.
    if (textLabel)
        *textLabel = label;
    return row;
}

}

QWidget* symbolLabel(const QString& symbol, const QString& text, const QFont& font, Palette::Role color,
                     QWidget* parent, QLabel** textLabel)
{
    return symbolRow(symbol, text, font, color, parent, false, textLabel);
}

QWidget* symbolHeading(const QString& symbol, const QString& text, const QFont& font, Palette::Role color,
                       QWidget* parent)
{
    return symbolRow(symbol, text, font, color, parent, true, nullptr);
}
