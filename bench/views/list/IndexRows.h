#pragma once

#include "core/model/EntrySummary.h"

#include <QList>

// Deterministic list rows for the index list: mostly Chinese titles of 2 to 24 characters (about one in
// six too long for one line of the column), summaries that fill a line, 30 categories, 10% favourites,
// mastery new/learning/understood at 50/30/20%.
namespace IndexRows {

QList<EntrySummary> generate(qsizetype count);
// The same rows as new strings, as a reload from the library gives them.
QList<EntrySummary> copied(const QList<EntrySummary>& rows);

}
