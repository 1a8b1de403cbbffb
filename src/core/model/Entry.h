#pragma once

#include "core/model/EntryDraft.h"
#include "core/model/Mastery.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One stored entry: its content with the bookkeeping the library keeps for it. Its JSON form is
// the one stored text of an entry (payload, history snapshot, backup element).
struct Entry {
    QString id;
    qint64 revision = 1;
    EntryDraft content;
    Mastery mastery = Mastery::New;
    bool favorite = false;
    double createdAt = 0;
    double updatedAt = 0;
    std::optional<double> lastOpenedAt;
    std::optional<double> deletedAt;
    double nextReviewAt = 0;
    qint64 reviewCount = 0;

    // A new entry of `content`, whose id becomes the entry's: revision 1, mastery new, not a
    // favourite, never reviewed, and created, updated and due for review at `time`.
    static Entry created(EntryDraft content, const QString& id, double time);

    const QString& title() const { return content.title; }
    const QString& summary() const { return content.summary; }

    QJsonObject toJson() const;
    // Strict reading of the stored form; throws `DecodingError`.
    static Entry fromJson(const QJsonValue& value);
    // Parses and reads stored JSON text; throws `DecodingError`.
    static Entry fromJsonText(QByteArrayView text);

    friend bool operator==(const Entry& a, const Entry& b);
};
