/*
 * Converts list rows and pages to and from JSON objects. Writing puts in every field. Reading goes
 * through JsonReader, which throws DecodingError on the first member that is missing, null or of
 * the wrong type. Both enumerations travel as their raw case names, written and read with the
 * functions of Enumerations.cpp, so a row written here reads back equal.
 */
#include "core/model/EntryPage.h"

#include "core/model/JsonReader.h"
#include "core/support/TextRules.h"

#include <QJsonArray>

QJsonObject EntrySummary::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1StringView("id"), id);
    object.insert(QLatin1StringView("title"), title);
    object.insert(QLatin1StringView("english"), english);
    object.insert(QLatin1StringView("summary"), summary);
    object.insert(QLatin1StringView("category"), category);
    object.insert(QLatin1StringView("kind"), rawValue(kind));
    object.insert(QLatin1StringView("mastery"), rawValue(mastery));
    object.insert(QLatin1StringView("favorite"), favorite);
    // `position` is written only when it is set, and read back only when it is present and not
    // null, so a row listed outside a collection keeps having no position.
    if (position)
        object.insert(QLatin1StringView("position"), *position);
    return object;
}

EntrySummary EntrySummary::fromJson(const QJsonValue& value)
{
    const JsonReader json(value, "列表行");
    EntrySummary summary;
    summary.id = json.requireString("id");
    summary.title = json.requireString("title");
    summary.english = json.requireString("english");
    summary.summary = json.requireString("summary");
    summary.category = json.requireString("category");
    const std::optional<EntryKind> kind = entryKindFromRaw(json.requireString("kind"));
    // `fail` never returns, so the dereference below is reached only with a known kind.
    if (!kind)
        json.fail("kind", "应为 concept 或 comparison。");
    summary.kind = *kind;
    const std::optional<Mastery> mastery = masteryFromRaw(json.requireString("mastery"));
    if (!mastery)
        json.fail("mastery", "应为 new、learning 或 understood。");
    summary.mastery = *mastery;
    summary.favorite = json.requireBool("favorite");
    if (json.has("position"))
        summary.position = json.requireInteger("position");
    return summary;
}

// Ids and texts count as equal when they are canonically equivalent: "é" as one code point equals
// "e" followed by a combining acute. Kind, mastery, flag and position must match exactly.
bool operator==(const EntrySummary& a, const EntrySummary& b)
{
    using TextRules::canonicallyEqual;
    return canonicallyEqual(a.id, b.id) && canonicallyEqual(a.title, b.title) && canonicallyEqual(a.english, b.english)
        && canonicallyEqual(a.summary, b.summary) && canonicallyEqual(a.category, b.category) && a.kind == b.kind
        && a.mastery == b.mastery && a.favorite == b.favorite && a.position == b.position;
}

QJsonObject EntryPage::toJson() const
{
    QJsonArray rows;
    for (const EntrySummary& entry : entries)
        rows.append(entry.toJson());
    QJsonObject object;
    object.insert(QLatin1StringView("entries"), rows);
    object.insert(QLatin1StringView("total"), total);
    object.insert(QLatin1StringView("offset"), offset);
    return object;
}

EntryPage EntryPage::fromJson(const QJsonValue& value)
{
    const JsonReader json(value, "列表页");
    EntryPage page;
    // Rows are read in order, and the first bad row throws, so a partly read page is never
    // returned.
    for (const QJsonValue& row : json.requireArray("entries"))
        page.entries.append(EntrySummary::fromJson(row));
    // `total` and `offset` are taken as given. `hasMore` then compares offset plus row count with
    // the total: offset 40 with 20 rows and total 60 gives no more.
    page.total = json.requireInteger("total");
    page.offset = json.requireInteger("offset");
    return page;
}
