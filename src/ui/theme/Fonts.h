#pragma once

#include <QFont>

// Fonts by pixel size (the design's sizes are device-independent pixels; never point sizes).
//
// Debian's Noto CJK fonts have Regular and Bold only: Medium draws as Regular and DemiBold as Bold,
// which is wider. Measure text with the same font it is drawn in.
namespace Fonts {

// The application's font at `pixelSize` and `weight`.
QFont system(int pixelSize, QFont::Weight weight = QFont::Normal);
// The serif title family ("Songti SC", else Noto Serif CJK SC) at `pixelSize`.
QFont serif(int pixelSize, QFont::Weight weight = QFont::Normal);
// The application's fixed-pitch font at `pixelSize`.
QFont monospace(int pixelSize);

}
