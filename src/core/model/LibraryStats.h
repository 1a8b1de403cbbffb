#pragma once

#include <QJsonObject>
#include <QStringList>

// Counts of the library and the categories of its live entries.
struct LibraryStats {
    qint64 entries = 0;
    qint64 favorites = 0;
    qint64 due = 0;
    qint64 understood = 0;
    qint64 trash = 0;
    QStringList categories;

    QJsonObject toJson() const;
    static LibraryStats fromJson(const QJsonValue& value);

    friend bool operator==(const LibraryStats&, const LibraryStats&) = default;
};
