/*
 * Builds, serializes and compares stored entries. `created` fills in the bookkeeping of a new
 * entry. `toJson` writes every field, with dates formatted by LibraryJSON and the optional dates
 * only when they are set. `fromJson` reads the same keys back strictly through JsonReader, so a
 * missing required field or an unknown mastery fails the read. Equality compares ids canonically
 * and every other field as stored.
 */
#include "core/model/Entry.h"

#include "core/model/JsonReader.h"
#include "core/model/LibraryJSON.h"
#include "core/support/TextRules.h"

Entry Entry::created(EntryDraft content, const QString& id, double time)
{
    Entry entry;
    entry.id = id;
    entry.revision = 1;
    entry.content = std::move(content);
    // The draft's own id is overwritten, so the content and the entry always carry the same id.
    entry.content.id = id;
    entry.mastery = Mastery::New;
    entry.favorite = false;
    entry.createdAt = time;
    entry.updatedAt = time;
    // A new entry is due for review at once.
    entry.nextReviewAt = time;
    entry.reviewCount = 0;
    return entry;
}

QJsonObject Entry::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1StringView("content"), content.toJson());
    object.insert(QLatin1StringView("createdAt"), LibraryJSON::formatDate(createdAt));
    // A date that is not set leaves its key out, and `fromJson` reads a missing key back as no
    // value.
    if (deletedAt)
        object.insert(QLatin1StringView("deletedAt"), LibraryJSON::formatDate(*deletedAt));
    object.insert(QLatin1StringView("favorite"), favorite);
    object.insert(QLatin1StringView("id"), id);
    if (lastOpenedAt)
        object.insert(QLatin1StringView("lastOpenedAt"), LibraryJSON::formatDate(*lastOpenedAt));
    object.insert(QLatin1StringView("mastery"), rawValue(mastery));
    object.insert(QLatin1StringView("nextReviewAt"), LibraryJSON::formatDate(nextReviewAt));
    object.insert(QLatin1StringView("reviewCount"), reviewCount);
    object.insert(QLatin1StringView("revision"), revision);
    object.insert(QLatin1StringView("updatedAt"), LibraryJSON::formatDate(updatedAt));
    return object;
}

Entry Entry::fromJson(const QJsonValue& value)
{
    const JsonReader json(value, "词条");
    Entry entry;
    entry.content = EntryDraft::fromJson(json.require("content"));
    entry.createdAt = json.requireDate("createdAt");
    entry.deletedAt = json.optionalDate("deletedAt");
    entry.favorite = json.requireBool("favorite");
    entry.id = json.requireString("id");
    entry.lastOpenedAt = json.optionalDate("lastOpenedAt");
    const std::optional<Mastery> mastery = masteryFromRaw(json.requireString("mastery"));
    // An unknown raw mastery value fails on the "mastery" key, with the accepted values named in
    // the message.
    if (!mastery)
        json.fail("mastery", "应为 new、learning 或 understood。");
    entry.mastery = *mastery;
    entry.nextReviewAt = json.requireDate("nextReviewAt");
    entry.reviewCount = json.requireInteger("reviewCount");
    entry.revision = json.requireInteger("revision");
    entry.updatedAt = json.requireDate("updatedAt");
    return entry;
}

Entry Entry::fromJsonText(QByteArrayView text)
{
    return fromJson(LibraryJSON::parse(text));
}

bool operator==(const Entry& a, const Entry& b)
{
    // Ids are compared with TextRules::canonicallyEqual rather than ==. The content goes through
    // EntryDraft's operator==, which compares its texts the same way, while the dates and counts
    // must match exactly.
    return TextRules::canonicallyEqual(a.id, b.id) && a.revision == b.revision && a.content == b.content && a.mastery == b.mastery
        && a.favorite == b.favorite && a.createdAt == b.createdAt && a.updatedAt == b.updatedAt
        && a.lastOpenedAt == b.lastOpenedAt && a.deletedAt == b.deletedAt && a.nextReviewAt == b.nextReviewAt
        && a.reviewCount == b.reviewCount;
}
