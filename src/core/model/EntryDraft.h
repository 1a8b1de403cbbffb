#pragma once

#include "core/model/EntryKind.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The editable content of one entry, as the user and the importers write it.
struct EntryDraft {
    std::optional<QString> id;
    QString title;
    QString english;
    QStringList aliases;
    QString summary;
    QString analogy;
    QString details;
    QString caveat;
    QString category = defaultCategory();
    EntryKind kind = EntryKind::Concept;
    QString sourceTitle;
    QString sourceURL;
    QString sourceExcerpt;
    QString personalNote;
    QStringList relatedIDs;

    static QString defaultCategory() { return QStringLiteral("未分类"); }
    // The most an entry's texts may hold together, in UTF-8 bytes.
    static constexpr qsizetype maximumBytes = 1'000'000;
    // A full http or https address (with a host): what `sourceURL` may hold when it is not empty.
    static bool isWebLink(const QString& link);

    // A normalised copy, or `LibraryError::invalid` with the first rule that fails.
    EntryDraft validated() const;
    // Whether the title and the summary are more than white space and line breaks. `validated()`
    // refuses a draft without them by this rule; the editor offers to save only a draft with them.
    bool hasTitleAndSummary() const;
    // The text the full-text index holds: ten texts and the aliases, joined by line feeds.
    QString searchText() const;

    // Every field; `id` only when present.
    QJsonObject toJson() const;
    // Lenient reading: only `title` and `summary` are required; a member present with the wrong
    // type fails. Throws `DecodingError`.
    static EntryDraft fromJson(const QJsonValue& value);

    // Texts compared as Unicode text: canonically equivalent texts are equal.
    friend bool operator==(const EntryDraft& a, const EntryDraft& b);
};
