#pragma once

#include "core/workspace/CollectionOrder.h"
#include "core/workspace/ReadingPosition.h"
#include "core/model/ReadingCollection.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

// How the user last left one library's reading workspace. A plain value without a lock: the
// application model keeps one copy on the main thread and hands copies to the preferences.
//
// Section keys are opaque texts ("all", "recent", ..., "collection:" + a collection id); only the
// "collection:" prefix has a meaning here.
struct ReadingWorkspaceState {
    // At most this many positions in all after every `recordPosition`.
    static constexpr qsizetype maximumPositions = 500;

    QString section = QStringLiteral("all");
    // Section key to the id of the entry last selected in it.
    QMap<QString, QString> selectedEntries;
    // Collection id to the time (seconds since 1970) an entry was last selected in it.
    QMap<QString, double> lastRead;
    // Section key, then entry id, to the reading position.
    QMap<QString, QMap<QString, ReadingPosition>> positions;
    CollectionOrder collectionOrder = CollectionOrder::RecentlyRead;

    void recordSelection(const QString& section, const QString& entryID, double at);
    // Keeps the newest `maximumPositions` positions by `updatedAt`; a section emptied by pruning
    // keeps its (empty) map.
    void recordPosition(const QString& section, const QString& entryID, const ReadingPosition& position);
    // The collections whose title or subtitle holds the trimmed query (ignoring case and
    // diacritics), sorted by `order`. The input is not changed.
    QList<ReadingCollection> collections(const QList<ReadingCollection>& collections, const QString& query,
                                         CollectionOrder order) const;

    // Dates as numbers of seconds since 2001-01-01 00:00:00 UTC. Non-finite numbers are the caller's
    // to refuse: JSON cannot hold them.
    QJsonObject toJson() const;
    // Strict: every member required with its exact type. Throws `DecodingError`.
    static ReadingWorkspaceState fromJson(const QJsonValue& value);

    friend bool operator==(const ReadingWorkspaceState&, const ReadingWorkspaceState&) = default;
};
