#pragma once

#include "core/model/EntryDraft.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Entry drafts from reading notes, with the title and subtitle of the collection to make for them.
struct ImportBatch {
    QList<EntryDraft> entries;
    std::optional<QString> collectionTitle;
    std::optional<QString> collectionSubtitle;

    QJsonObject toJson() const;
    // "entries" required (each element read leniently); the two titles optional. Throws `DecodingError`.
    static ImportBatch fromJson(const QJsonValue& value);
};
