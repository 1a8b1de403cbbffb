#pragma once

#include "core/workspace/ReadingWorkspaceState.h"

#include <QString>

class QSettings;

// Keeps one library's reading-workspace state in the application settings, as the UTF-8 bytes of
// its JSON under "reading-workspace-v1." + the library id. Neither operation reports a failure.
// Used on the main thread; the settings file is written on a thread of its own (SettingsWriter).
class ReadingWorkspacePreferences {
public:
    // `defaults` is not owned and must outlive this object.
    ReadingWorkspacePreferences(QSettings* defaults, const QString& libraryID);
    // Waits for the records still being written.
    ~ReadingWorkspacePreferences();
    ReadingWorkspacePreferences(const ReadingWorkspacePreferences&) = delete;
    ReadingWorkspacePreferences& operator=(const ReadingWorkspacePreferences&) = delete;

    const QString& key() const { return m_key; }

    // The stored state; the default state when there is no record, when the value is not a byte
    // string, or when it does not decode.
    ReadingWorkspaceState load() const;
    // Replaces the record. A state holding a non-finite number is not stored, and the earlier
    // record stays. The settings file is written in the background within moments; `load()` and
    // `sync()` wait for it.
    void save(const ReadingWorkspaceState& state);
    // Writes pending changes to disk, the records being written first; the application calls it
    // after the last save at quit.
    void sync();

private:
    QSettings* m_defaults;
    QString m_key;
};
