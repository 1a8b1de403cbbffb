#pragma once

#include <QString>

// Reading a chosen note file as text for the import sheet. Blocking: run it off the main thread.

// The most bytes a note file may have (a backup file is streamed and has no such limit).
inline constexpr qint64 noteFileLimit = 64'000'000;

// Refuses anything but a regular file (following symbolic links): a pipe or a device would block a
// reader for ever or never end. Throws `LibraryError` for those and `FileSystemError` when the path
// cannot be examined.
void requireRegularFile(const QString& path);

// The file's text, read as UTF-8 (a leading byte order mark dropped). Refuses a file that is not a
// regular file, is larger than `limit` bytes (by its reported size, or by what it gave when read: a
// file under /proc reports 0), or is not valid UTF-8 (a sequence cut at the end included). Never
// reads more than `limit` + 1 bytes. Throws `LibraryError` and `FileSystemError`.
QString readNoteFile(const QString& path, qint64 limit = noteFileLimit);
