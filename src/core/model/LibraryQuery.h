/*
 * Plain value type for one list page request; every field but the text starts unset or false, with
 * a page of 60 rows from offset 0.
 */
#pragma once

#include "core/model/Mastery.h"

#include <QString>

#include <optional>

// What a list page asks for.
struct LibraryQuery {
    QString text;
    std::optional<QString> collectionID;
    std::optional<QString> entryID;
    std::optional<QString> anchorEntryID;
    std::optional<QString> category;
    std::optional<Mastery> mastery;
    bool favoritesOnly = false;
    bool trashOnly = false;
    bool dueOnly = false;
    bool recentOnly = false;
    qint64 limit = 60;
    qint64 offset = 0;

    // All other members keep those defaults.
    static LibraryQuery withText(QString text, qint64 limit)
    {
        LibraryQuery query;
        query.text = std::move(text);
        query.limit = limit;
        return query;
    }
};
