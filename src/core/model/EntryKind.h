#pragma once

#include <QString>

#include <optional>

// Whether an entry explains a single concept or compares concepts. Stored as its case name.
enum class EntryKind { Concept, Comparison };

QString rawValue(EntryKind kind);
std::optional<EntryKind> entryKindFromRaw(const QString& text);
