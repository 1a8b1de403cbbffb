#pragma once

#include "core/model/EntrySummary.h"

#include <QList>
#include <QString>

#include <optional>

class AppModel;

// Everything the index list shows, taken from the model in one piece. The list is a function of this
// value: `EntryListModel::setState()` turns it into items.
struct IndexListState {
    // The loaded window of the list query, in list order.
    QList<EntrySummary> rows;
    // Where `rows` starts within the query's result.
    qint64 pageOffset = 0;
    // More rows follow the loaded ones.
    bool hasMore = false;
    // A list load is running: the page buttons are disabled, the more button says so.
    bool isLoading = false;
    std::optional<QString> selectedID;
    // Inside a reading collection: runs of rows that share a category get a header.
    bool showsCategories = false;
    // In review: rows show no summary line.
    bool concealsSummary = false;
    // In the trash an empty list explains nothing (the reading pane does).
    bool inTrash = false;
    // The search text, as typed: the empty list quotes it.
    QString search;

    // The state of the model's list now.
    static IndexListState from(const AppModel& model);
};
