#pragma once

#include "core/model/EntryPage.h"
#include "core/model/EntrySummary.h"
#include "core/model/LibraryQuery.h"
#include "core/sqlite/SQLiteConnection.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The statements of an entry list, in two forms that return the same rows in the same order:
// - the literal form, one filter text shared by the count, the window-function anchor and the page;
// - the fast form that `DictionaryStore::list` runs: the order read from an index, the anchor as one
//   plus a count of the entries before it, and a search evaluated once per list.
// Both are plain SQL texts with bound values; the text depends only on which filters are in use (and,
// for the fast form, on whether a search matched few entries or many).
namespace ListStatements {

struct Statement {
    QByteArray sql;
    QList<SQLValue> values;
};

// The search text as the list uses it: trimmed, refused past 256 characters, cut at a NUL character.
QString searchText(const LibraryQuery& query);
// One FTS5 phrase that matches the text literally: quoted, with every quotation mark doubled.
QString ftsPhrase(const QString& text);
// Texts shorter than three characters take the substring test instead of the full-text index.
bool isShortSearch(const QString& text);

// The conditions of a WHERE clause, each with the values it binds, in the order they were added.
class Filter {
public:
    void add(const QByteArray& condition, const QList<SQLValue>& values = {});
    // " WHERE " and the conditions joined by " AND ".
    QByteArray where() const;
    // The values of every condition, in order.
    const QList<SQLValue>& values() const { return m_values; }
    qsizetype size() const { return m_conditions.size(); }

private:
    QByteArrayList m_conditions;
    QList<SQLValue> m_values;
};

// The literal statements. `text` is the search text above; `now` the time of the due filter.
class Literal {
public:
    Literal(const LibraryQuery& query, const QString& text, double now);
    Statement count() const;
    // One row with `ordinal`, the anchor's 1-based place, or no row when the anchor is filtered out.
    Statement anchor(const QString& anchorID) const;
    Statement page(qint64 limit, qint64 offset) const;

private:
    QByteArray m_from;
    Filter m_filter;
    const char* m_position;
    const char* m_order;
};

// The fast statements, planned once per list.
class Fast {
public:
    // The statement that evaluates a search once, before the plan is made: the rowids of the matching
    // full-text rows, in ascending order. No value when the list has no search, or tests one entry.
    static std::optional<Statement> prescan(const LibraryQuery& query, const QString& text);
    // Whether the prescan tests every body (a text too short for the trigram index).
    static bool scansBodies(const LibraryQuery& query);

    // `matches` are the rowids the prescan returned, when there was one (never empty: a search that
    // matches nothing has no page to plan).
    Fast(const LibraryQuery& query, const QString& text, double now, const std::optional<QList<qint64>>& matches = {});

    Statement count() const;
    // One row with `ordinal`: the anchor's 1-based place, NULL when the anchor is filtered out.
    Statement anchor(const QString& anchorID) const;
    Statement page(qint64 limit, qint64 offset) const;
    // A trash list in title order is cut in two steps: `pageBounds` gives the title keys at the first
    // and the last place of the page (columns `first` and `last`, read from an index alone), and the
    // page is then the rows between them. No value when the list takes the single page statement.
    std::optional<Statement> pageBounds(qint64 limit, qint64 offset) const;
    // The page between the bounds' keys (`last` absent when the list ends within the page).
    Statement page(qint64 limit, qint64 offset, const QByteArray& first, const std::optional<QByteArray>& last) const;

    // Every index of the schema that the fast statements name or whose constraint they rely on. A file
    // without one of them is listed by the literal statements.
    static const QByteArrayList& indexes();

private:
    // One key of the list's order, from the first to the last: its column, whether it descends, and
    // how the anchor's own value of it is read.
    struct Key {
        QByteArray column;
        bool descending;
        QByteArray anchorValue;
        QList<SQLValue> anchorValues;
    };

    QList<Key> orderKeys(const QString& anchorID) const;

    LibraryQuery m_query;
    Filter m_filter;
    // Only the live-or-trash condition: the count is read from indexes alone.
    bool m_unfiltered = false;
    // The FROM clauses: of the count, of an ordered walk (the page and the entries before the anchor),
    // and of the test of one entry.
    QByteArray m_countFrom;
    QByteArray m_walkFrom;
    QByteArray m_lookupFrom;
    // The page's ORDER BY and its position column.
    QByteArray m_order;
    const char* m_position = nullptr;
    bool m_trashByKey = false;
};

// A short search's rows before its count. The first page of a search that matches many entries lies
// among the first entries of the title order: its rows are read by walking the title index from the
// start and testing each entry's body, a walk bounded by a number of entries; the count then tests every
// body once, without ordering anything. Only texts too short for the trigram index, in live lists in
// title order without an anchor, a single entry or a collection, are read so.
class RowsFirst {
public:
    static bool applies(const LibraryQuery& query, const QString& text);

    RowsFirst(const LibraryQuery& query, const QString& text, double now);

    // The title key (column `title_key`) of the live entry at 0-based place `place` of the title order,
    // the last one a walk may test; no row when the list is shorter.
    static Statement walkEnd(qint64 place);
    // Up to `limit` matching rows from `offset`, among the entries up to `lastKey` (absent: all).
    Statement page(qint64 limit, qint64 offset, const std::optional<QByteArray>& lastKey) const;
    // How many entries match.
    Statement count() const;

private:
    Filter m_filter;
    Filter m_countFilter;
    // Only the live condition: the count leaves out the trashed entries.
    bool m_liveOnly = false;
    Statement m_bodyTest;
};

// The whole list in either form, through a connection; `now` is the time of the due filter. The fast
// form fails (as SQLite does) on a file without one of `Fast::indexes()`.
EntryPage listLiteral(SQLiteConnection& db, const LibraryQuery& query, double now);
EntryPage listFast(SQLiteConnection& db, const LibraryQuery& query, double now);
// listFast's page; when `RowsFirst` reads the list and its count is still to be read after its rows,
// `rows` gets them first (at most once).
EntryPage listRowsFirst(SQLiteConnection& db, const LibraryQuery& query, double now, const std::function<void(PageRows)>& rows);

// One list row from the page statement's columns (every column arrives as text).
EntrySummary summaryFromRow(const SQLRow& row);
// An integer column, no value when NULL or not an integer.
std::optional<qint64> integerValue(const SQLRow& row, QByteArrayView column);

}
