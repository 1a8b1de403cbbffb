#pragma once

#include "ui/theme/Palette.h"

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// Texts that come from data (titles, categories, search text) are shown as they are: never as rich
// text, never as a mnemonic, never as HTML in a tooltip.
//
// QToolTip renders rich text, so "<b>x</b>" would show bold and an `<img src>` would load a local
// file: tooltips go through `Qt::convertFromPlainText`. A widget's tooltip is set with `PlainToolTip`.
namespace PlainText {

// The rich text that shows `text` literally in a tooltip or an item view's ToolTipRole; empty for an
// empty text (no tooltip).
QString toolTip(const QString& text);

// A label that shows `text` literally, in `font` and the palette colour `color`.
QLabel* label(const QString& text, const QFont& font, Palette::Role color, QWidget* parent = nullptr);
// The same label as a heading for screen readers (AccessibleHeading): a title or a section's caption.
QLabel* heading(const QString& text, const QFont& font, Palette::Role color, QWidget* parent = nullptr);
// Sets a label's text, shown literally.
void setText(QLabel* label, const QString& text);

// The text of an action, a menu item or a button with `&` doubled, so that it shows as written and
// makes no keyboard mnemonic.
QString actionText(const QString& text);

}
