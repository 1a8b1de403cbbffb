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
};

// The application's side of the soak: until `seconds` have passed, edits, reviews, trashes,
// restores, reverts, creates, imports note batches and backups, exports backups (each restored into
// an empty library at once) and empties the trash, all through `store` with the actor "desktop".
DesktopFigures runDesktop(DictionaryStore& store, const QString& workFolder, double seconds, quint64 seed,
                          SoakRecord& record, QStringList& failures);
