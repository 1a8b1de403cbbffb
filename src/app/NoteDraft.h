#pragma once

#include <QString>

// An unsaved personal note of the reading pane: the draft text, the entry revision it is based on and
// the text it started from.
struct NoteDraft {
    QString text;
    qint64 revision = 0;
    QString baseline;
};
