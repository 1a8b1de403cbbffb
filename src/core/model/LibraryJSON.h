#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The JSON conventions of the library core. Stored JSON (entry payloads, collection payloads,
// history snapshots) is compact with object members sorted by key, the slash unescaped, raw UTF-8,
// and dates as UTC text with whole seconds, "YYYY-MM-DDTHH:MM:SSZ". Absent optional members are left out.
namespace LibraryJSON {

// `time` (seconds since 1970) cut down to the second, as "YYYY-MM-DDTHH:MM:SSZ".
QString formatDate(double time);
// Reads an ISO 8601 date-time: the stored form, also with a fraction of a second or a numeric offset
// in place of "Z". Anything else (a missing zone included) gives no value.
std::optional<double> parseDate(QStringView text);

// Encodes an object in the stored form (or laid out over several lines when `pretty`).
QByteArray bytes(const QJsonObject& object, bool pretty = false);
QString string(const QJsonObject& object, bool pretty = false);

// Parses JSON text; text that is not JSON throws `DecodingError`.
QJsonValue parse(QByteArrayView bytes);
QJsonValue parse(const QByteArray& bytes);
QJsonValue parse(const char* bytes);
QJsonValue parse(const QString& text);

}
