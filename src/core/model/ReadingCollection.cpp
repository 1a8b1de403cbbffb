/*
 * Converts a reading collection to and from its stored JSON object under the same five member
 * names; createdAt passes through LibraryJSON's whole-second UTC text, so a fractional time comes
 * back cut to the second.
 */
#include "core/model/ReadingCollection.h"

#include "core/model/JsonReader.h"
#include "core/model/LibraryJSON.h"

#include <QJsonArray>

QJsonObject ReadingCollection::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1StringView("id"), id);
    object.insert(QLatin1StringView("title"), title);
    object.insert(QLatin1StringView("subtitle"), subtitle);
    // entryIDs becomes a JSON array of strings that keeps the reading order.
    object.insert(QLatin1StringView("entryIDs"), QJsonArray::fromStringList(entryIDs));
    object.insert(QLatin1StringView("createdAt"), LibraryJSON::formatDate(createdAt));
    return object;
}

ReadingCollection ReadingCollection::fromJson(const QJsonValue& value)
{
    const JsonReader json(value, "阅读集");
    ReadingCollection collection;
    collection.id = json.requireString("id");
    collection.title = json.requireString("title");
    collection.subtitle = json.requireString("subtitle");
    collection.entryIDs = json.requireStringList("entryIDs");
    collection.createdAt = json.requireDate("createdAt");
    return collection;
}
