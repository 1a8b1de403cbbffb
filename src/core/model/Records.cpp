// JSON forms of the small records handed between the store and the application.
#include "core/model/ChangeRecord.h"
#include "core/model/ImportBatch.h"
#include "core/model/ImportResult.h"
#include "core/model/JsonReader.h"
#include "core/model/LibraryArchive.h"
#include "core/model/LibraryJSON.h"
#include "core/model/LibraryStats.h"

#include <QJsonArray>

// The timestamp is written through formatDate, so it is cut to whole seconds and a round trip
// through fromJson loses any fraction.
QJsonObject ChangeRecord::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1StringView("id"), id);
    object.insert(QLatin1StringView("entryID"), entryID);
    object.insert(QLatin1StringView("action"), action);
    object.insert(QLatin1StringView("actor"), actor);
    object.insert(QLatin1StringView("timestamp"), LibraryJSON::formatDate(timestamp));
    object.insert(QLatin1StringView("snapshot"), snapshot.toJson());
    return object;
}

ChangeRecord ChangeRecord::fromJson(const QJsonValue& value)
{
    const JsonReader json(value, "历史记录");
    ChangeRecord record;
    record.id = json.requireInteger("id");
    record.entryID = json.requireString("entryID");
    record.action = json.requireString("action");
    record.actor = json.requireString("actor");
    record.timestamp = json.requireDate("timestamp");
    // The snapshot goes through Entry::fromJson, so an entry's own requirements also apply inside
    // a history record.
    record.snapshot = Entry::fromJson(json.require("snapshot"));
    return record;
}

// Every member is written and none is optional, matching the six require calls in fromJson.
QJsonObject LibraryStats::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1StringView("entries"), entries);
    object.insert(QLatin1StringView("favorites"), favorites);
    object.insert(QLatin1StringView("due"), due);
    object.insert(QLatin1StringView("understood"), understood);
    object.insert(QLatin1StringView("trash"), trash);
    object.insert(QLatin1StringView("categories"), QJsonArray::fromStringList(categories));
    return object;
}

LibraryStats LibraryStats::fromJson(const QJsonValue& value)
{
    const JsonReader json(value, "统计");
    LibraryStats stats;
    stats.entries = json.requireInteger("entries");
    stats.favorites = json.requireInteger("favorites");
    stats.due = json.requireInteger("due");
    stats.understood = json.requireInteger("understood");
    stats.trash = json.requireInteger("trash");
    stats.categories = json.requireStringList("categories");
    return stats;
}

// The two collection members are left out when unset rather than written as null, following the
// stored-JSON rule that absent optional members are omitted.
QJsonObject ImportBatch::toJson() const
{
    QJsonArray drafts;
    for (const EntryDraft& draft : entries)
        drafts.append(draft.toJson());
    QJsonObject object;
    object.insert(QLatin1StringView("entries"), drafts);
    if (collectionTitle)
        object.insert(QLatin1StringView("collectionTitle"), *collectionTitle);
    if (collectionSubtitle)
        object.insert(QLatin1StringView("collectionSubtitle"), *collectionSubtitle);
    return object;
}

ImportBatch ImportBatch::fromJson(const QJsonValue& value)
{
    const JsonReader json(value, "导入批次");
    ImportBatch batch;
    const QJsonArray drafts = json.requireArray("entries");
    // Drafts keep the array's order; an exception from any draft leaves no batch, so a batch
    // decodes whole or not at all.
    batch.entries.reserve(drafts.size());
    for (const QJsonValue& draft : drafts)
        batch.entries.append(EntryDraft::fromJson(draft));
    // A missing collection title or subtitle reads back as no value, the counterpart of toJson
    // leaving them out.
    batch.collectionTitle = json.optionalString("collectionTitle");
    batch.collectionSubtitle = json.optionalString("collectionSubtitle");
    return batch;
}

QJsonObject ImportResult::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1StringView("created"), created);
    object.insert(QLatin1StringView("skipped"), skipped);
    // collectionID is written only when set; fromJson reads its absence back as no value.
    if (collectionID)
        object.insert(QLatin1StringView("collectionID"), *collectionID);
    return object;
}

ImportResult ImportResult::fromJson(const QJsonValue& value)
{
    const JsonReader json(value, "导入结果");
    ImportResult result;
    // created and skipped are required; only collectionID may be missing.
    result.created = json.requireInteger("created");
    result.skipped = json.requireInteger("skipped");
    result.collectionID = json.optionalString("collectionID");
    return result;
}

// Entries and collections are written as arrays in list order; exportedAt, like every stored date,
// keeps whole seconds only.
QJsonObject LibraryArchive::toJson() const
{
    QJsonArray entryArray;
    for (const Entry& entry : entries)
        entryArray.append(entry.toJson());
    QJsonArray collectionArray;
    for (const ReadingCollection& collection : collections)
        collectionArray.append(collection.toJson());
    QJsonObject object;
    object.insert(QLatin1StringView("schemaVersion"), schemaVersion);
    object.insert(QLatin1StringView("exportedAt"), LibraryJSON::formatDate(exportedAt));
    object.insert(QLatin1StringView("entries"), entryArray);
    object.insert(QLatin1StringView("collections"), collectionArray);
    return object;
}

LibraryArchive LibraryArchive::fromJson(const QJsonValue& value)
{
    const JsonReader json(value, "备份");
    LibraryArchive archive;
    // schemaVersion is taken as read; nothing here compares it with a supported value.
    archive.schemaVersion = json.requireInteger("schemaVersion");
    archive.exportedAt = json.requireDate("exportedAt");
    // Entries are decoded before collections, each through its own fromJson, and the order of both
    // arrays is kept.
    for (const QJsonValue& entry : json.requireArray("entries"))
        archive.entries.append(Entry::fromJson(entry));
    for (const QJsonValue& collection : json.requireArray("collections"))
        archive.collections.append(ReadingCollection::fromJson(collection));
    return archive;
}
