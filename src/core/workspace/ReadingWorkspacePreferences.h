#pragma once

#include "core/workspace/ReadingWorkspaceState.h"

#include <QString>

class QSettings;

// Keeps one library's reading-workspace state in the application settings, as the UTF-8 bytes of
// its JSON under "reading-workspace-v1." + the library id. Neither operation reports a failure.
// Used on the main thread; QSettings itself may be shared between threads.
class ReadingWorkspacePreferences {
public:
    // `defaults` is not owned and must outlive this object.
    ReadingWorkspacePreferences(QSettings* defaults, const QString& libraryID);

    const QString& key() const { return m_key; }

    // The stored state; the default state when there is no record, when the value is not a byte
    // string, or when it does not decode.
    ReadingWorkspaceState load() const;
    // Replaces the record. A state holding a non-finite number is not stored, and the earlier
    // record stays.
    void save(const ReadingWorkspaceState& state);
    // Writes pending changes to disk; the application calls it after the last save at quit.
    void sync();

private:
    QSettings* m_defaults;
    QString m_key;
};
