/*
 * Validates, flattens, serializes and compares entry drafts. `validated` returns a trimmed,
 * cleaned copy, or it throws LibraryError::invalid for a blank title or summary, an overlong
 * title, an oversized body, a bad id or a source link that is not a web address. `searchText`
 * joins the text fields with line feeds, and the size limit is measured on that text. `toJson` and
 * `fromJson` share the same keys, with `fromJson` giving defaults to the optional ones. Equality
 * compares texts canonically.
 */
#include "core/model/EntryDraft.h"

#include "core/model/JsonReader.h"
#include "core/model/LibraryError.h"
#include "core/support/TextRules.h"

#include <QJsonArray>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

// Blank means empty once TextRules::trimmed has removed its white space.
bool isBlank(const QString& text)
{
    return TextRules::trimmed(text).isEmpty();
}

// Keeps the first occurrence in its original order and drops empty and repeated aliases after
// trimming. Example: [" a", "a", "", "b"] gives ["a", "b"].
QStringList uniqueTrimmedAliases(const QStringList& aliases)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& alias : aliases) {
        const QString trimmed = TextRules::trimmed(alias);
        if (trimmed.isEmpty() || seen.contains(trimmed))
            continue;
        seen.insert(trimmed);
        result.append(trimmed);
    }
    return result;
}

// std::unique removes only adjacent repeats, which is why the list is sorted by code point first.
// Ids are not trimmed, so only exact repeats go: ["b", "a", "b"] gives ["a", "b"].
QStringList sortedUniqueIDs(const QStringList& ids)
{
    QStringList result = ids;
    std::sort(result.begin(), result.end(), TextRules::codePointLess);
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

QJsonArray toArray(const QStringList& list)
{
    QJsonArray array;
    for (const QString& text : list)
        array.append(text);
    return array;
}

}

bool EntryDraft::isWebLink(const QString& link)
{
    // A link that QUrl cannot parse even in tolerant mode is no web link.
    const QUrl url(link, QUrl::TolerantMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

EntryDraft EntryDraft::validated() const
{
    EntryDraft copy = *this;
    copy.title = TextRules::trimmed(title);
    copy.summary = TextRules::trimmed(summary);
    copy.category = TextRules::trimmed(category);
    // An empty or all-white-space category falls back to the default category.
    if (copy.category.isEmpty())
        copy.category = defaultCategory();

    // Blankness is tested on the title as given, while the 200-character limit applies to the
    // trimmed copy.
    if (isBlank(title) || TextRules::hasMoreCharactersThan(copy.title, 200))
        throw LibraryError::invalid(QStringLiteral("词名不能为空，且不能超过 200 个字符。"));
    if (isBlank(summary))
        throw LibraryError::invalid(QStringLiteral("请写下一句话解释。"));
    // Every UTF-16 unit takes at most three UTF-8 bytes; count exactly only near the limit.
    const QString text = searchText();
    // Three bytes per unit is an upper bound, so the UTF-8 conversion runs only when that bound
    // exceeds the limit. The size is measured on the fields as given, before trimming.
    if (text.size() * 3 > maximumBytes && text.toUtf8().size() > maximumBytes)
        throw LibraryError::invalid(QStringLiteral("单个词条内容不能超过 1 MB。"));
    // An absent id passes, but a present one must be non-empty and at most 200 characters.
    if (id && (id->isEmpty() || TextRules::hasMoreCharactersThan(*id, 200)))
        throw LibraryError::invalid(QStringLiteral("词条 ID 无效。"));
    // An empty source link is allowed, and only a non-empty one must be a web address.
    if (!sourceURL.isEmpty() && !isWebLink(sourceURL))
        throw LibraryError::invalid(QStringLiteral("来源链接需要是完整的 http 或 https 地址。"));

    // The aliases and related ids are cleaned only on a copy that has passed every check.
    copy.aliases = uniqueTrimmedAliases(aliases);
    copy.relatedIDs = sortedUniqueIDs(relatedIDs);
    return copy;
}

bool EntryDraft::hasTitleAndSummary() const
{
    // Applies the same blank tests as `validated` but returns a result instead of throwing.
    return !isBlank(title) && !isBlank(summary);
}

QString EntryDraft::searchText() const
{
    const QChar lf(u'\n');
    QString text;
    // Reserves exact room for the result. The 9 counts the line feeds between the ten fixed
    // fields, and each alias adds its length plus one line feed.
    qsizetype size = title.size() + english.size() + summary.size() + analogy.size() + details.size()
        + caveat.size() + category.size() + sourceTitle.size() + sourceExcerpt.size() + personalNote.size() + 9;
    for (const QString& alias : aliases)
        size += alias.size() + 1;
    text.reserve(size);
    text.append(title).append(lf).append(english).append(lf).append(summary).append(lf).append(analogy)
        .append(lf).append(details).append(lf).append(caveat).append(lf).append(category).append(lf)
        .append(sourceTitle).append(lf).append(sourceExcerpt).append(lf).append(personalNote);
    // The aliases come last, each after a line feed. Kind, source link, related ids and id take no
    // part in the text.
    for (const QString& alias : aliases)
        text.append(lf).append(alias);
    return text;
}

QJsonObject EntryDraft::toJson() const
{
    QJsonObject object;
    // The id key is written only when an id is set, and `fromJson` reads a missing key back as no
    // id, so the absence survives a round trip.
    if (id)
        object.insert(QLatin1StringView("id"), *id);
    object.insert(QLatin1StringView("title"), title);
    object.insert(QLatin1StringView("english"), english);
    object.insert(QLatin1StringView("aliases"), toArray(aliases));
    object.insert(QLatin1StringView("summary"), summary);
    object.insert(QLatin1StringView("analogy"), analogy);
    object.insert(QLatin1StringView("details"), details);
    object.insert(QLatin1StringView("caveat"), caveat);
    object.insert(QLatin1StringView("category"), category);
    object.insert(QLatin1StringView("kind"), rawValue(kind));
    object.insert(QLatin1StringView("sourceTitle"), sourceTitle);
    object.insert(QLatin1StringView("sourceURL"), sourceURL);
    object.insert(QLatin1StringView("sourceExcerpt"), sourceExcerpt);
    object.insert(QLatin1StringView("personalNote"), personalNote);
    object.insert(QLatin1StringView("relatedIDs"), toArray(relatedIDs));
    return object;
}

EntryDraft EntryDraft::fromJson(const QJsonValue& value)
{
    // The title and summary are required. Every other text defaults to empty, the category
    // defaults to the default category, and the kind keeps its default when the key is absent.
    const JsonReader json(value, "词条内容");
    EntryDraft draft;
    draft.id = json.optionalString("id");
    draft.title = json.requireString("title");
    draft.summary = json.requireString("summary");
    draft.english = json.optionalString("english").value_or(QString());
    draft.aliases = json.optionalStringList("aliases").value_or(QStringList());
    draft.analogy = json.optionalString("analogy").value_or(QString());
    draft.details = json.optionalString("details").value_or(QString());
    draft.caveat = json.optionalString("caveat").value_or(QString());
    draft.category = json.optionalString("category").value_or(defaultCategory());
    if (const std::optional<QString> kind = json.optionalString("kind")) {
        const std::optional<EntryKind> parsed = entryKindFromRaw(*kind);
        // A kind string that names no known kind fails on the "kind" key.
        if (!parsed)
            json.fail("kind", "应为 concept 或 comparison。");
        draft.kind = *parsed;
    }
    draft.sourceTitle = json.optionalString("sourceTitle").value_or(QString());
    draft.sourceURL = json.optionalString("sourceURL").value_or(QString());
    draft.sourceExcerpt = json.optionalString("sourceExcerpt").value_or(QString());
    draft.personalNote = json.optionalString("personalNote").value_or(QString());
    draft.relatedIDs = json.optionalStringList("relatedIDs").value_or(QStringList());
    return draft;
}

bool operator==(const EntryDraft& a, const EntryDraft& b)
{
    using TextRules::canonicallyEqual;
    // The ids are equal only when both are absent, or when both are present and canonically equal.
    if (a.id.has_value() != b.id.has_value() || (a.id && !canonicallyEqual(*a.id, *b.id)))
        return false;
    // Kind is compared exactly, while the texts and both lists go through the canonical
    // comparison.
    return a.kind == b.kind && canonicallyEqual(a.title, b.title) && canonicallyEqual(a.english, b.english)
        && canonicallyEqual(a.aliases, b.aliases) && canonicallyEqual(a.summary, b.summary)
        && canonicallyEqual(a.analogy, b.analogy) && canonicallyEqual(a.details, b.details)
        && canonicallyEqual(a.caveat, b.caveat) && canonicallyEqual(a.category, b.category)
        && canonicallyEqual(a.sourceTitle, b.sourceTitle) && canonicallyEqual(a.sourceURL, b.sourceURL)
        && canonicallyEqual(a.sourceExcerpt, b.sourceExcerpt) && canonicallyEqual(a.personalNote, b.personalNote)
        && canonicallyEqual(a.relatedIDs, b.relatedIDs);
}
