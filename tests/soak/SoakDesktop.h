#pragma once

#include "SoakRecord.h"

#include <QString>
#include <QStringList>

class DictionaryStore;

struct DesktopFigures {
    int backupsTaken = 0;
    int backupsVerified = 0;
    int emptyTrashRuns = 0;
    qint64 purged = 0;
    qint64 imported = 0;
    // The reads that a second thread of this process made meanwhile, as the application's background
    // tasks do: how many, and how many met a busy database.
    int concurrentReads = 0;
    int concurrentBusy = 0;
};

// The application's side of the soak: until `seconds` have passed, edits, reviews, trashes,
// restores, reverts, creates, imports note batches and backups, exports backups (each restored into
// an empty library at once) and empties the trash, all through `store` with the actor "desktop".
// Meanwhile a second thread reads through the same store.
DesktopFigures runDesktop(DictionaryStore& store, const QString& workFolder, double seconds, quint64 seed,
                          SoakRecord& record, QStringList& failures);
