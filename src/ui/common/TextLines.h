#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// Plain text broken into lines for painting, the way TextBlock and item delegates draw data texts.
namespace TextLines {

struct Wrapped {
    // The lines to draw, without their line breaks; the last ends in "…" when `elided`.
    QStringList lines;
    bool elided = false;
};

// `text` wrapped to `width` in `font` (at word boundaries, else anywhere; its own line breaks kept), at
// most `maximumLines` lines (0: all); when text goes on beyond the last shown line, that line takes the
// rest of the text cut to the width with "…".
Wrapped wrap(const QString& text, const QFont& font, qreal width, int maximumLines = 0);

// The narrowest width at which `wrap` keeps `text` on one line (0 for an empty text); infinity when no
// width does (the text holds a line break). Measured once, it decides a text's line count at any width.
qreal oneLineWidth(const QString& text, const QFont& font);

// The height of `lines` lines of `font` with `spacing` extra pixels between two lines.
qreal height(const QFont& font, qsizetype lines, qreal spacing = 0);

}
