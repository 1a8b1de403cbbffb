#pragma once

#include "core/model/ArchivePreview.h"
#include "core/model/ImportBatch.h"
#include "core/model/NoteReading.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// Readers of the user's files: reading notes (JSON or Markdown) and the preview of a backup file.
// Pure: no store, no shared state; any thread.
namespace LibraryImport {

// JSON notes: a batch object, or a bare array of entry contents. Throws `LibraryError::invalid`.
ImportBatch decode(QByteArrayView bytes);
// Markdown notes: the batch of validated drafts (its collection title always present), or every entry
// that refuses it; and how many lines with text reached no entry. Throws `LibraryError::invalid` when
// no entry starts at all.
NoteReading readMarkdown(const QString& text);
// The batch of `readMarkdown`; a refusal is thrown as `LibraryError::invalid` with its message.
ImportBatch parseMarkdown(const QString& text);
// The count and first eight titles of a backup file; no value when the file is not a backup.
// Throws for a damaged backup or a file that cannot be read.
std::optional<ArchivePreview> previewArchive(const QString& path);

}
