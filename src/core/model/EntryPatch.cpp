/*
 * Builds partial edits of an entry, lays them over a stored entry, and moves them through JSON. A
 * present optional means "replace"; an absent one means "keep". toJson writes only the present
 * fields, and fromJson treats a missing member and a null one as absent. A patch therefore keeps
 * its pattern of present fields through a round trip. A patch made by fromContent sets every
 * content field, so applying it replaces the whole content but keeps the content's id and the
 * entry's favourite flag.
 */
#include "core/model/EntryPatch.h"

#include "core/model/JsonReader.h"

#include <QJsonArray>

// Both `id` and `favorite` stay unset, so applying this patch leaves the content's id and the
// stored favourite flag as they were.
EntryPatch EntryPatch::fromContent(const EntryDraft& draft)
{
    EntryPatch patch;
    patch.title = draft.title;
    patch.english = draft.english;
    patch.summary = draft.summary;
    patch.analogy = draft.analogy;
    patch.details = draft.details;
    patch.caveat = draft.caveat;
    patch.category = draft.category;
    patch.sourceTitle = draft.sourceTitle;
    patch.sourceURL = draft.sourceURL;
    patch.sourceExcerpt = draft.sourceExcerpt;
    patch.personalNote = draft.personalNote;
    patch.aliases = draft.aliases;
    patch.relatedIDs = draft.relatedIDs;
    patch.kind = draft.kind;
    return patch;
}

// Applying runs no checks. A patch whose title is empty text yields an entry with an empty title,
// which `validated()` would refuse.
Entry EntryPatch::applying(const Entry& entry) const
{
    Entry copy = entry;
    // Edits go through a reference into the copy, so the entry passed in is never changed.
    EntryDraft& c = copy.content;
    if (title)
        c.title = *title;
    if (english)
        c.english = *english;
    if (summary)
        c.summary = *summary;
    if (analogy)
        c.analogy = *analogy;
    if (details)
        c.details = *details;
    if (caveat)
        c.caveat = *caveat;
    if (category)
        c.category = *category;
    if (aliases)
        c.aliases = *aliases;
    if (sourceTitle)
        c.sourceTitle = *sourceTitle;
    if (sourceURL)
        c.sourceURL = *sourceURL;
    if (sourceExcerpt)
        c.sourceExcerpt = *sourceExcerpt;
    if (personalNote)
        c.personalNote = *personalNote;
    if (relatedIDs)
        c.relatedIDs = *relatedIDs;
    if (kind)
        c.kind = *kind;
    // The favourite flag belongs to the Entry itself, not to its EntryDraft content.
    if (favorite)
        copy.favorite = *favorite;
    return copy;
}

namespace {

// An absent value leaves the key out rather than writing null. fromJson reads both the same way,
// but leaving it out keeps the output smaller.
void putText(QJsonObject& object, const char* key, const std::optional<QString>& value)
{
    if (value)
        object.insert(QLatin1StringView(key), *value);
}

void putList(QJsonObject& object, const char* key, const std::optional<QStringList>& value)
{
    if (value)
        object.insert(QLatin1StringView(key), QJsonArray::fromStringList(*value));
}

}

QJsonObject EntryPatch::toJson() const
{
    QJsonObject object;
    putText(object, "title", title);
    putText(object, "english", english);
    putText(object, "summary", summary);
    putText(object, "analogy", analogy);
    putText(object, "details", details);
    putText(object, "caveat", caveat);
    putText(object, "category", category);
    putText(object, "sourceTitle", sourceTitle);
    putText(object, "sourceURL", sourceURL);
    putText(object, "sourceExcerpt", sourceExcerpt);
    putText(object, "personalNote", personalNote);
    putList(object, "aliases", aliases);
    putList(object, "relatedIDs", relatedIDs);
    // Written as its raw case name, the form that `entryKindFromRaw` reads back.
    if (kind)
        object.insert(QLatin1StringView("kind"), rawValue(*kind));
    if (favorite)
        object.insert(QLatin1StringView("favorite"), *favorite);
    return object;
}

EntryPatch EntryPatch::fromJson(const QJsonValue& value)
{
    const JsonReader json(value, "修改内容");
    EntryPatch patch;
    patch.title = json.optionalString("title");
    patch.english = json.optionalString("english");
    patch.summary = json.optionalString("summary");
    patch.analogy = json.optionalString("analogy");
    patch.details = json.optionalString("details");
    patch.caveat = json.optionalString("caveat");
    patch.category = json.optionalString("category");
    patch.sourceTitle = json.optionalString("sourceTitle");
    patch.sourceURL = json.optionalString("sourceURL");
    patch.sourceExcerpt = json.optionalString("sourceExcerpt");
    patch.personalNote = json.optionalString("personalNote");
    patch.aliases = json.optionalStringList("aliases");
    patch.relatedIDs = json.optionalStringList("relatedIDs");
    // A kind that is present must be one of the two raw names. Any other text throws instead of
    // being silently dropped.
    if (const std::optional<QString> kind = json.optionalString("kind")) {
        const std::optional<EntryKind> parsed = entryKindFromRaw(*kind);
        if (!parsed)
            json.fail("kind", "应为 concept 或 comparison。");
        patch.kind = *parsed;
    }
    // A missing or null member leaves the flag absent, while a non-boolean value throws.
    patch.favorite = json.optionalBool("favorite");
    return patch;
}
