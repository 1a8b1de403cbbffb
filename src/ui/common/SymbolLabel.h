#pragma once

#include "ui/theme/Palette.h"

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// A label of a symbol and a text in one colour: the symbol sized to the text, then the text (shown
// literally). `text` receives the label of the text, to change it later.
QWidget* symbolLabel(const QString& symbol, const QString& text, const QFont& font, Palette::Role color,
                     QWidget* parent, QLabel** textLabel = nullptr);
// The same with the text as a heading for screen readers (AccessibleHeading): a section's caption.
QWidget* symbolHeading(const QString& symbol, const QString& text, const QFont& font, Palette::Role color,
                       QWidget* parent = nullptr);
