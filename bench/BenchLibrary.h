#pragma once

#include <QString>

// The generated libraries the benchmarks read, kept under the bench folder and reused between runs.
struct BenchLibrary {
    qint64 entries = 0;
    QString backupPath;   // the generated backup file
    QString libraryPath;  // the library made from it
    QString historyEntryID; // an entry with many history rows

    // Makes (or finds, when complete) the library of `entries` entries in `folder`.
    static BenchLibrary prepare(const QString& folder, qint64 entries);
};
