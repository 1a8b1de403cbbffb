/*
 * Counts what an import created and skipped, with the id of a collection when there is one, plus
 * JSON conversion and memberwise equality.
 */
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// What an import wrote.
struct ImportResult {
    qint64 created = 0;
    qint64 skipped = 0;
    std::optional<QString> collectionID;

    QJsonObject toJson() const;
    static ImportResult fromJson(const QJsonValue& value);

    friend bool operator==(const ImportResult&, const ImportResult&) = default;
};
