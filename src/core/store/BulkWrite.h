#pragma once

#include "core/sqlite/SQLiteConnection.h"

// After an import that wrote many entries in one transaction, the write-ahead log is about as large
// as what was written. Imports of at least this many entries give its pages back to the library file
// and truncate it.
namespace BulkWrite {

constexpr qint64 checkpointThreshold = 1000;

// Checkpoints the whole log and truncates it, without waiting: when another connection (the agent
// server) is reading or writing, the checkpoint stops where it must, and SQLite's automatic
// checkpoints finish the work later. Never throws: the import has already been committed.
void checkpoint(SQLiteConnection& db) noexcept;

}
