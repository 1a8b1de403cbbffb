#pragma once

#include "SoakRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

// The checks that nothing was lost, run once both processes have stopped writing.
struct LibraryFigures {
    qsizetype entries = 0;
    qsizetype historyRows = 0;
    qsizetype purgeRelationRows = 0;
    qsizetype purgedEntries = 0;
};

// Checks the library file against every change the two processes reported as done. Every problem
// found is appended to `failures`.
LibraryFigures checkLibrary(const QString& path, const QList<Change>& changes, QStringList& failures);

// Restores the backup at `file` into a new empty library in `scratchFolder` and checks that it holds
// every entry and collection of the backup, byte for byte. `reportedCount` is what the export returned.
bool verifyBackup(const QString& file, qint64 reportedCount, const QString& scratchFolder, QStringList& failures);
