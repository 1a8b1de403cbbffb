/*
 * Lists the collection positions the path strip shows. For example, with count 100 and current 50
 * it gives 38 to 61, and with current 95 it gives 76 to 99.
 */
#include "ui/list/PathWindow.h"

#include <algorithm>

namespace {

constexpr qsizetype windowLength = 24;
constexpr qsizetype before = 12;

}

QList<qsizetype> pathWindow(qsizetype count, std::optional<qsizetype> current)
{
    const qsizetype position = current.value_or(0);
    // The start is the earlier of the last full window's start and twelve before the current
    // position, and never below 0. With count 10 it is 0.
    const qsizetype start = std::min(std::max<qsizetype>(count - windowLength, 0), std::max<qsizetype>(position - before, 0));
    const qsizetype end = std::min(start + windowLength, count);
    QList<qsizetype> positions;
    for (qsizetype p = start; p < end; ++p)
        positions.append(p);
    return positions;
}
