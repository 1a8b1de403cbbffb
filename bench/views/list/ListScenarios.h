#pragma once

#include <QtGlobal>

// The index list at one number of loaded rows, offscreen, in the column's size (274 by 640 pixels).
namespace ListScenarios {

struct Figures {
    qsizetype rows = 0;
    double firstState = 0;    // the rows into an empty list: titles measured, items made, laid out, painted
    double append = 0;        // 60 rows appended
    double reload = 0;        // the same rows reloaded as new strings, one summary changed
    double selection = 0;     // the selection moves to the next row
    double width = 0;         // the list one pixel narrower or wider
    double scrollMedian = 0;  // one 40-pixel scroll step and the frame it paints
    double scrollP95 = 0;
    int scrollSteps = 0;
    double scrollToFar = 0;   // from the top, select the row at 90% and bring it into view
    double peakMB = 0;        // of the process, after this size
};

// Each relayout figure is the median of repeated runs of the change, its layout and one frame.
Figures measure(qsizetype rows);

}
