#pragma once

#include "core/model/EntryKind.h"
#include "core/model/Mastery.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One list row.
struct EntrySummary {
    QString id;
    QString title;
    QString english;
    QString summary;
    QString category;
    EntryKind kind = EntryKind::Concept;
    Mastery mastery = Mastery::New;
    bool favorite = false;
    // The 0-based place in the collection, when the list was asked for a collection.
    std::optional<qint64> position;

    QJsonObject toJson() const;
    static EntrySummary fromJson(const QJsonValue& value);

    // Texts compared as Unicode text: canonically equivalent texts are equal.
    friend bool operator==(const EntrySummary& a, const EntrySummary& b);
};
