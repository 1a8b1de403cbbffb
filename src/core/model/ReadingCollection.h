#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// An ordered reading list of entries.
struct ReadingCollection {
    QString id;
    QString title;
    QString subtitle;
    QStringList entryIDs;
    double createdAt = 0;

    QJsonObject toJson() const;
    // All five members required; throws `DecodingError`.
    static ReadingCollection fromJson(const QJsonValue& value);

    friend bool operator==(const ReadingCollection&, const ReadingCollection&) = default;
};
