#pragma once

#include "core/model/EntrySummary.h"

#include <QJsonObject>
#include <QList>

// One page of a list: its rows, how many entries match in all, and where the page starts.
struct EntryPage {
    QList<EntrySummary> entries;
    qint64 total = 0;
    qint64 offset = 0;

    bool hasMore() const { return offset + entries.size() < total; }

    QJsonObject toJson() const;
    static EntryPage fromJson(const QJsonValue& value);
};

// The rows of a page handed over before the page's total is known: where they start, and whether more
// rows follow them.
struct PageRows {
    QList<EntrySummary> entries;
    qint64 offset = 0;
    bool more = false;
};
