#pragma once

#include <QList>

#include <optional>

// The positions of a reading collection that the path strip shows: at most 24, the current position
// the 13th of them whenever there are twelve positions on either side of it, else the first or the
// last 24. `count` is the number of entries in the collection; no current position counts as 0.
QList<qsizetype> pathWindow(qsizetype count, std::optional<qsizetype> current);
