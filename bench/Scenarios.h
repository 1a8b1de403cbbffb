#pragma once

#include "BenchLibrary.h"
#include "Harness.h"

#include <QStringList>

// The scenarios of one run, by group. Each adds its rows to the table.
namespace Scenarios {

// Start-up, list pages, statistics, collections, the refresh after a change, entry and history reads.
void reads(const BenchLibrary& library, Harness::Table& table);
// Revision-checked changes, the note import and emptying the trash, on a copy of the library.
void writes(const BenchLibrary& library, const QString& workFolder, Harness::Table& table);
// Backup export, import and preview, each in a fresh child process for its peak memory.
void backups(const BenchLibrary& library, const QString& workFolder, Harness::Table& table);
// Parsing a 10 MB Markdown note file.
void notes(const QString& workFolder, Harness::Table& table);

// The child side of `backups`: returns the exit code.
int child(const QStringList& arguments);

}
