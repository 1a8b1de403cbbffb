/*
 * Builds reading positions and converts them to and from JSON. `updatedAt` is stored relative to
 * 2001-01-01 rather than 1970.
 */
#include "core/workspace/ReadingPosition.h"

#include "core/model/JsonReader.h"

#include <cmath>

namespace {

double requireFinite(const JsonReader& json, const char* key)
{
    const double number = json.requireNumber(key);
    if (!std::isfinite(number))
        json.fail(key, "应为有限的数字。");
    return number;
}

}

// NaN fails both tests, so -3.5, infinity and NaN all become 0, while `updatedAt` is kept as
// given.
ReadingPosition::ReadingPosition(double offset, bool technicalExpanded, bool sourceExpanded, double updatedAt)
    : offset(std::isfinite(offset) && offset >= 0 ? offset : 0)
    , technicalExpanded(technicalExpanded)
    , sourceExpanded(sourceExpanded)
    , updatedAt(updatedAt)
{
}

QJsonObject ReadingPosition::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1StringView("offset"), offset);
    object.insert(QLatin1StringView("technicalExpanded"), technicalExpanded);
    object.insert(QLatin1StringView("sourceExpanded"), sourceExpanded);
    // For example, an `updatedAt` of 978307260 is written as 60.
    object.insert(QLatin1StringView("updatedAt"), updatedAt - readingWorkspaceReferenceDate);
    return object;
}

ReadingPosition ReadingPosition::fromJson(const QJsonValue& value)
{
    const JsonReader json(value, "阅读位置");
    ReadingPosition position;
    // Unlike the constructor, this does not clamp, so a finite negative offset is kept.
    position.offset = requireFinite(json, "offset");
    position.technicalExpanded = json.requireBool("technicalExpanded");
    position.sourceExpanded = json.requireBool("sourceExpanded");
    // This adds back the offset that `toJson` subtracted, so a value of 60 decodes to 978307260.
    position.updatedAt = requireFinite(json, "updatedAt") + readingWorkspaceReferenceDate;
    return position;
}
