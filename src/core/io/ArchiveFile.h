#pragma once

#include "core/model/Entry.h"
#include "core/model/ReadingCollection.h"

#include <QString>

#include <functional>

// The streaming reader of backup files. Memory stays bounded by one chunk of the file plus the
// largest single record, however large the backup.
namespace ArchiveFile {

// Reads the backup at `path` and hands each entry and each collection to its handler, in file
// order, as soon as it is decoded. Throws `ArchiveFileError::notArchive()` when the file is not a
// backup at all; `LibraryError::invalid` for a damaged or unsupported backup; `DecodingError` for a
// record that does not decode; `FileSystemError` when the file cannot be opened or read. An error
// thrown by a handler stops the reading and passes through unchanged; what was handed over before
// an error stays handed over.
void read(const QString& path, const std::function<void(const Entry&)>& entry,
          const std::function<void(const ReadingCollection&)>& collection, qsizetype chunkSize = 65536);

}
