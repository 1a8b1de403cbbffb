#pragma once

#include "core/model/Entry.h"
#include "core/model/EntryKind.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// A partial edit of an entry: present fields replace the stored values, absent ones leave them.
struct EntryPatch {
    std::optional<QString> title;
    std::optional<QString> english;
    std::optional<QString> summary;
    std::optional<QString> analogy;
    std::optional<QString> details;
    std::optional<QString> caveat;
    std::optional<QString> category;
    std::optional<QString> sourceTitle;
    std::optional<QString> sourceURL;
    std::optional<QString> sourceExcerpt;
    std::optional<QString> personalNote;
    std::optional<QStringList> aliases;
    std::optional<QStringList> relatedIDs;
    std::optional<EntryKind> kind;
    std::optional<bool> favorite;

    // Every content field of the draft, as it is; not its id and not the favourite flag.
    static EntryPatch fromContent(const EntryDraft& draft);

    // A copy of `entry` with the present fields laid over it, unchecked.
    Entry applying(const Entry& entry) const;

    QJsonObject toJson() const;
    static EntryPatch fromJson(const QJsonValue& value);
};
