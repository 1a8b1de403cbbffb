#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>

// Writes values into settings files on a thread of its own, for the whole process. QSettings writes
// a changed file whole, through a save file that it flushes to the disk, at the next turn of the
// event loop of the thread its object belongs to; on a busy disk that takes a tenth of a second and
// more, which the main thread must not wait for. A value is handed over at once and written within
// moments, as QSettings would; values handed over while a write runs are written together after it,
// the latest of each key.
namespace SettingsWriter {

// Sets `key` to `value` in the settings file `file` of `format` and writes the file, in the
// background. Another QSettings object of this process on the same file sees the value once it is
// set there.
void write(const QString& file, QSettings::Format format, const QString& key, const QByteArray& value);

// Returns once every value handed over so far is written to its file.
void waitUntilWritten();

}
