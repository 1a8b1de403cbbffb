#pragma once

#include "core/support/DescribedError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <optional>

// Strict reading of one JSON object: a required member must be present, non-null and of the right
// type; an optional member may be missing or null. Every failure throws `DecodingError`.
class JsonReader {
public:
    // `value` must be an object; `what` names the record in error messages.
    JsonReader(const QJsonValue& value, const char* what);

    bool has(const char* key) const; // present and not null

    QString requireString(const char* key) const;
    std::optional<QString> optionalString(const char* key) const;
    qint64 requireInteger(const char* key) const;
    double requireNumber(const char* key) const;
    bool requireBool(const char* key) const;
    std::optional<bool> optionalBool(const char* key) const;
    // ISO 8601 dates of the library's stored form.
    double requireDate(const char* key) const;
    std::optional<double> optionalDate(const char* key) const;
    QStringList requireStringList(const char* key) const;
    std::optional<QStringList> optionalStringList(const char* key) const;
    QJsonValue require(const char* key) const;
    QJsonObject requireObject(const char* key) const;
    QJsonArray requireArray(const char* key) const;

    const QJsonObject& object() const { return m_object; }

    [[noreturn]] void fail(const char* key, const char* problem) const;

    // Conversions of single values, for elements of arrays and maps.
    static QString toString(const QJsonValue& value, const char* what);
    static qint64 toInteger(const QJsonValue& value, const char* what);
    static double toDate(const QJsonValue& value, const char* what);

private:
    QJsonObject m_object;
    const char* m_what;
};
