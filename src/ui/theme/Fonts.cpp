/*
 * Builds QFonts at pixel sizes. system starts from the application font, serif from a family list
 * with a serif style hint, and monospace from the system fixed-pitch font. Each call returns a new
 * value.
 */
#include "ui/theme/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace Fonts {

QFont system(int pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont serif(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setFamilies({QStringLiteral("Songti SC"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Serif CJK")});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont monospace(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

}
