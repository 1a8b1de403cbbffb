#pragma once

#include "core/model/Entry.h"
#include "core/model/ReadingCollection.h"

#include <QJsonObject>
#include <QList>

// A whole-library backup held in memory.
struct LibraryArchive {
    qint64 schemaVersion = 1;
    double exportedAt = 0;
    QList<Entry> entries;
    QList<ReadingCollection> collections;

    QJsonObject toJson() const;
    // All four members required; the version is not checked here. Throws `DecodingError`.
    static LibraryArchive fromJson(const QJsonValue& value);
};
