#pragma once

#include "core/model/LibraryStats.h"
#include "core/sqlite/SQLiteConnection.h"

#include <QByteArrayList>
#include <QHash>
#include <QSet>
#include <QString>

// The statistics and the live members of the reading collections, each in two forms that give the
// same result: the literal statements, and the fast ones the store runs (counts and distinct values
// read from indexes alone, without visiting the rows of `entries`).
namespace SummaryStatements {

// `now` is the time of the due count.
LibraryStats literalStats(SQLiteConnection& db, double now);
LibraryStats fastStats(SQLiteConnection& db, double now);

// Collection id to the ids of its member rows whose entry exists and is not in the trash.
using LiveMembers = QHash<QString, QSet<QString>>;
LiveMembers literalLiveMembers(SQLiteConnection& db);
LiveMembers fastLiveMembers(SQLiteConnection& db);
// The indexes the fast member statement names.
const QByteArrayList& liveMemberIndexes();

}
