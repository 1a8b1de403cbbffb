#pragma once

#include "core/model/ImportBatch.h"
#include "core/model/LibraryArchive.h"

#include <QString>
#include <QStringView>

#include <optional>

// Text pasted into (or loaded into) the import sheet, read as reading notes or as a whole backup.
// Pure and blocking: run it off the main thread.

// The most UTF-8 bytes a pasted or loaded text may have.
inline constexpr qint64 importTextLimit = 64'000'000;

// What a text turned out to be: a note batch or a backup, never both.
struct ParsedImportText {
    std::optional<ImportBatch> batch;
    std::optional<LibraryArchive> archive;
    // Markdown notes only: what the preview says of the lines that were not read; empty when none.
    QString unread;
};

// The length of `text` in UTF-8 bytes, counted without converting it.
qint64 utf8Size(QStringView text);

// Whether a text is JSON (notes or a backup) rather than Markdown: it begins with "{" or "[" after
// white space, and either parses as JSON, or has no entry Markdown would read and was written as JSON
// (an object, or an array whose first value begins as a JSON value would). Notes that begin with
// "[toc]", "[[链接]]" or "{% raw %}" are Markdown; near-JSON (a truncated batch, single quotes, a
// comment) is JSON, and its error is a JSON error.
bool isJsonText(const QString& text);

// Text over `importTextLimit` bytes is refused. JSON text (`isJsonText`) is a backup when it decodes as
// one, else notes (`LibraryImport::decode`, whose error is the one reported). Anything else is Markdown,
// handed over untrimmed; a refusal then names every entry that refuses the notes. Throws `LibraryError`.
ParsedImportText parseImportText(const QString& text);
