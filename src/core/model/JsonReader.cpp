/*
 * Implements the strict reader: the constructor keeps the object, and every accessor goes through
 * `require` or `has`, so a missing member and a null one are treated alike. Each failure becomes a
 * DecodingError naming the record and the member. The optional accessors check `has` first and
 * then reuse the required reader, so a member that is present but of the wrong type still throws.
 * The static conversions apply the same checks to bare values such as array elements, with
 * messages that name only the value.
 */
#include "core/model/JsonReader.h"

#include "core/model/LibraryJSON.h"

#include <QVariant>

#include <cmath>

namespace {

QString quoted(const char* key)
{
    return QStringLiteral("“") + QString::fromLatin1(key) + QStringLiteral("”");
}

}

// `what` is kept as a bare pointer and used again by `fail`, so it must outlive the reader. The
// callers shown pass string literals.
JsonReader::JsonReader(const QJsonValue& value, const char* what) : m_what(what)
{
    if (!value.isObject())
        throw DecodingError(QString::fromUtf8(what) + QStringLiteral(" 应为 JSON 对象。"));
    m_object = value.toObject();
}

void JsonReader::fail(const char* key, const char* problem) const
{
    // Message shape: the record name, "的", the quoted key, then the problem text.
    throw DecodingError(QString::fromUtf8(m_what) + QStringLiteral(" 的 ") + quoted(key) + QString::fromUtf8(problem));
}

bool JsonReader::has(const char* key) const
{
    const QJsonValue value = m_object.value(QLatin1StringView(key));
    // Null counts as absent, so `"position": null` reads the same as no position at all.
    return !value.isUndefined() && !value.isNull();
}

QJsonValue JsonReader::require(const char* key) const
{
    const QJsonValue value = m_object.value(QLatin1StringView(key));
    if (value.isUndefined() || value.isNull())
        fail(key, "缺失。");
    return value;
}

QString JsonReader::requireString(const char* key) const
{
    const QJsonValue value = require(key);
    if (!value.isString())
        fail(key, "应为文本。");
    return value.toString();
}

std::optional<QString> JsonReader::optionalString(const char* key) const
{
    if (!has(key))
        return std::nullopt;
    return requireString(key);
}

qint64 JsonReader::requireInteger(const char* key) const
{
    const QJsonValue value = require(key);
    // Qt reports every JSON number as a double here, whole or not, so the checks below decide
    // whether it is an integer.
    if (!value.isDouble())
        fail(key, "应为整数。");
    // When Qt holds the number as a 64-bit integer, the variant reports LongLong and the value is
    // taken exactly, without passing through double.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    // Otherwise the double must be finite, whole and within [-2^63, 2^63). For example, 3.0 gives
    // 3, while 2.5 and 1e19 fail. The upper bound is excluded because 2^63 itself does not fit in
    // qint64.
    if (!std::isfinite(number) || std::floor(number) != number || number < -9223372036854775808.0
        || number >= 9223372036854775808.0)
        fail(key, "应为整数。");
    return qint64(number);
}

double JsonReader::requireNumber(const char* key) const
{
    const QJsonValue value = require(key);
    if (!value.isDouble())
        fail(key, "应为数字。");
    return value.toDouble();
}

bool JsonReader::requireBool(const char* key) const
{
    const QJsonValue value = require(key);
    if (!value.isBool())
        fail(key, "应为 true 或 false。");
    return value.toBool();
}

std::optional<bool> JsonReader::optionalBool(const char* key) const
{
    if (!has(key))
        return std::nullopt;
    return requireBool(key);
}

double JsonReader::requireDate(const char* key) const
{
    const QJsonValue value = require(key);
    if (!value.isString())
        fail(key, "应为日期文本。");
    const std::optional<double> date = LibraryJSON::parseDate(value.toString());
    if (!date)
        fail(key, "不是有效的日期。");
    return *date;
}

std::optional<double> JsonReader::optionalDate(const char* key) const
{
    if (!has(key))
        return std::nullopt;
    return requireDate(key);
}

QStringList JsonReader::requireStringList(const char* key) const
{
    const QJsonValue value = require(key);
    if (!value.isArray())
        fail(key, "应为文本数组。");
    const QJsonArray array = value.toArray();
    QStringList list;
    list.reserve(array.size());
    // A single element that is not text, such as a number, fails the whole member with the same
    // message as a non-array value.
    for (const QJsonValue& element : array) {
        if (!element.isString())
            fail(key, "应为文本数组。");
        list.append(element.toString());
    }
    return list;
}

std::optional<QStringList> JsonReader::optionalStringList(const char* key) const
{
    if (!has(key))
        return std::nullopt;
    return requireStringList(key);
}

QJsonObject JsonReader::requireObject(const char* key) const
{
    const QJsonValue value = require(key);
    if (!value.isObject())
        fail(key, "应为 JSON 对象。");
    return value.toObject();
}

QJsonArray JsonReader::requireArray(const char* key) const
{
    const QJsonValue value = require(key);
    if (!value.isArray())
        fail(key, "应为数组。");
    return value.toArray();
}

// Unlike the member readers, these messages carry no key, only `what`.
QString JsonReader::toString(const QJsonValue& value, const char* what)
{
    if (!value.isString())
        throw DecodingError(QString::fromUtf8(what) + QStringLiteral(" 应为文本。"));
    return value.toString();
}

qint64 JsonReader::toInteger(const QJsonValue& value, const char* what)
{
    // Wrapping the value in a one-member object reuses `requireInteger`, so the rules match
    // exactly. A null value is therefore reported as the member "value" being missing.
    QJsonObject holder;
    holder.insert(QLatin1StringView("value"), value);
    return JsonReader(holder, what).requireInteger("value");
}

// Applies the same checks as `requireDate`, with messages that name only `what`.
double JsonReader::toDate(const QJsonValue& value, const char* what)
{
    if (!value.isString())
        throw DecodingError(QString::fromUtf8(what) + QStringLiteral(" 应为日期文本。"));
    const std::optional<double> date = LibraryJSON::parseDate(value.toString());
    if (!date)
        throw DecodingError(QString::fromUtf8(what) + QStringLiteral(" 不是有效的日期。"));
    return *date;
}
