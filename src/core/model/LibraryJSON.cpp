/*
 * Formats and parses the library's stored date text and wraps Qt's JSON reading and writing. A
 * date is a double of seconds since 1970-01-01 UTC. formatDate writes whole seconds as
 * YYYY-MM-DDTHH:MM:SSZ, always with a four-digit year. parseDate accepts that form plus an
 * optional fraction and a numeric offset, so formatted text always parses back. `parse` accepts
 * any JSON value at the top level, not only objects and arrays, and turns every failure into a
 * DecodingError.
 */
#include "core/model/LibraryJSON.h"

#include "core/support/DescribedError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <cstdio>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Howard Hinnant's algorithms).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // January and February count as months of the previous year, so a leap day falls at the end of
    // the shifted year. The calendar repeats every 400 years (146097 days). `y - 399` makes the
    // era division round down for negative years.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of the shifted year, with March as day 0. `(153 * month + 2) / 5` sums the lengths of
    // the earlier months in the shifted year.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

void civilFromDays(qint64 z, qint64& y, unsigned& m, unsigned& d)
{
    // Inverts `daysFromCivil`. It finds the era and the year within it, then the shifted month,
    // and finally moves January and February back into the next calendar year.
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = qint64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool isLeap(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned daysInMonth(qint64 y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `m` must be 1 to 12; parseDate checks the month before calling this.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Reads exactly `count` ASCII digits. Too few characters or any non-digit fails, and `at` moves
// forward only on success, so "2a" fails with `at` unchanged.
bool readDigits(QStringView text, qsizetype& at, int count, int& value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text.at(at + i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    at += count;
    return true;
}

bool expect(QStringView text, qsizetype& at, char16_t c)
{
    if (at >= text.size() || text.at(at).unicode() != c)
        return false;
    ++at;
    return true;
}

}

namespace LibraryJSON {

QString formatDate(double time)
{
    // Times far outside the four-digit years cannot come from the clock or from a stored date.
    const double clamped = std::isfinite(time) ? std::clamp(time, -62135596800.0, 253402300799.0) : 0.0;
    // `floor` rounds toward minus infinity, so -0.5 becomes -1, which is 23:59:59 on the day
    // before the epoch.
    const qint64 seconds = qint64(std::floor(clamped));
    // C++ division truncates toward zero. For -1 second, days is 0 and rest is -1, so one day is
    // borrowed below, giving day -1 and rest 86399.
    qint64 days = seconds / 86400;
    qint64 rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    qint64 y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char buffer[64];
    // Sixty-four bytes leave ample room, since the clamp keeps the year to four digits.
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(y), m, d,
                  static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
    return QString::fromLatin1(buffer);
}

std::optional<double> parseDate(QStringView text)
{
    qsizetype at = 0;
    int year, month, day, hour, minute, second;
    // Only the fixed extended form is read. Every field has two digits except the four-digit year,
    // so text like "2024-1-5" or a date without a time fails.
    if (!readDigits(text, at, 4, year) || !expect(text, at, u'-') || !readDigits(text, at, 2, month)
        || !expect(text, at, u'-') || !readDigits(text, at, 2, day) || !expect(text, at, u'T')
        || !readDigits(text, at, 2, hour) || !expect(text, at, u':') || !readDigits(text, at, 2, minute)
        || !expect(text, at, u':') || !readDigits(text, at, 2, second))
        return std::nullopt;
    // A calendar check follows: day 29 of month 2 passes only in a leap year, and second 60 is
    // refused.
    if (month < 1 || month > 12 || day < 1 || unsigned(day) > daysInMonth(year, unsigned(month)) || hour > 23
        || minute > 59 || second > 59)
        return std::nullopt;

    double fraction = 0;
    // Either '.' or ',' starts a fraction, which needs at least one digit: ".25" adds 0.25, while
    // a bare "." fails.
    if (at < text.size() && (text.at(at) == u'.' || text.at(at) == u',')) {
        ++at;
        double scale = 0.1;
        const qsizetype start = at;
        while (at < text.size() && text.at(at).unicode() >= u'0' && text.at(at).unicode() <= u'9') {
            fraction += (text.at(at).unicode() - u'0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == start)
            return std::nullopt;
    }

    int offsetSeconds = 0;
    // A zone is required. It is "Z", or a sign with hours and minutes and an optional colon, such
    // as "+08:00" or "+0800". Text without a zone is refused.
    if (expect(text, at, u'Z')) {
    } else if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-')) {
        const int sign = text.at(at) == u'+' ? 1 : -1;
        ++at;
        int offsetHours, offsetMinutes;
        if (!readDigits(text, at, 2, offsetHours))
            return std::nullopt;
        expect(text, at, u':');
        if (!readDigits(text, at, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        // The offset is subtracted below: "+08:00" gives 28800, so 08:00 local time becomes 00:00
        // UTC.
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    // Nothing may follow the zone, so trailing spaces fail.
    if (at != text.size())
        return std::nullopt;

    const qint64 days = daysFromCivil(year, unsigned(month), unsigned(day));
    const qint64 seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return double(seconds) + fraction;
}

// `pretty` selects Qt's indented form; otherwise the output is compact.
QByteArray bytes(const QJsonObject& object, bool pretty)
{
    // QJsonObject keeps its members sorted by key; the compact form has no trailing line feed and
    // never escapes the slash.
    return QJsonDocument(object).toJson(pretty ? QJsonDocument::Indented : QJsonDocument::Compact);
}

QString string(const QJsonObject& object, bool pretty)
{
    return QString::fromUtf8(bytes(object, pretty));
}

QJsonValue parse(QByteArrayView bytes)
{
    QJsonParseError error;
    // Skips leading JSON white space to look at the first byte that matters.
    qsizetype first = 0;
    while (first < bytes.size() && (bytes[first] == ' ' || bytes[first] == '\t' || bytes[first] == '\n' || bytes[first] == '\r'))
        ++first;
    // Objects and arrays are parsed directly. fromRawData wraps the bytes in place instead of
    // copying them. Any other first byte goes through the wrapped route below.
    if (first < bytes.size() && (bytes[first] == '{' || bytes[first] == '[')) {
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), bytes.size()), &error);
        if (error.error != QJsonParseError::NoError)
            throw DecodingError(QStringLiteral("不是有效的 JSON（") + error.errorString() + QStringLiteral("）。"));
        // A document that parsed without error from text starting with '{' or '[' is an object or
        // an array.
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    // Wrapping the text in an array lets a single scalar (a fragment) parse as well.
    QByteArray wrapped;
    wrapped.reserve(bytes.size() + 2);
    wrapped.append('[').append(bytes.data(), bytes.size()).append(']');
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    // The size check refuses text such as "1, 2", which would parse as two elements once wrapped.
    // Empty input becomes "[]", has size 0, and is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        throw DecodingError(QStringLiteral("不是有效的 JSON（") + error.errorString() + QStringLiteral("）。"));
    return document.array().at(0);
}

QJsonValue parse(const QByteArray& bytes)
{
    return parse(QByteArrayView(bytes));
}

QJsonValue parse(const char* bytes)
{
    return parse(QByteArrayView(bytes));
}

QJsonValue parse(const QString& text)
{
    // The UTF-8 copy is a temporary that lives until `parse` returns. The result's values do not
    // depend on it afterwards.
    return parse(QByteArrayView(text.toUtf8()));
}

}
