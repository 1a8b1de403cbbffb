#pragma once

#include "core/model/EntryPage.h"
#include "core/model/EntrySummary.h"
#include "core/model/LibraryQuery.h"
#include "core/sqlite/SQLiteConnection.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The statements of an entry list, in two forms that return the same rows in the same order:
// - the literal form, one filter text shared by the count, the window-function anchor and the page;
// - the fast form that `DictionaryStore::list` runs: the order read from an index, the anchor as one
//   plus a count of the entries before it, and a search evaluated once per list.
// Both are plain SQL texts with bound values; the text depends only on which filters are in use.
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
    QList<SQLValue> m_values;
    const char* m_position;
    const char* m_order;
};

// The fast statements. A search without `entryID` is evaluated once beforehand by `prescan()`: its
// rows are the rowids of the matching full-text rows, handed back through `setMatches`.
class Fast {
public:
    Fast(const LibraryQuery& query, const QString& text, double now);
    std::optional<Statement> prescan() const;
    // The matching rowids of the prescan, in ascending order.
    void setMatches(const QList<qint64>& rowids);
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

private:
    enum class Order { Collection, Recent, Due, Title };
    // What a FROM clause is for: a count, an ordered walk (page, entries before the anchor), or the
    // test of one entry.
    enum class Use { Count, Ordered, Lookup };

    QByteArray from(Use use) const;
    QByteArray where() const;
    Statement earlier(const QString& anchorID) const;

    LibraryQuery m_query;
    QString m_text;
    double m_now;
    Order m_order;
    QByteArrayList m_conditions;
    QList<SQLValue> m_values;
    bool m_membersByIndex = false;
    bool m_trashByKey = false;
    std::optional<qint64> m_matchCount;
    QByteArray m_matches;
};

// The whole list in either form, through a connection; `now` is the time of the due filter.
EntryPage listLiteral(SQLiteConnection& db, const LibraryQuery& query, double now);
EntryPage listFast(SQLiteConnection& db, const LibraryQuery& query, double now);

// One list row from the page statement's columns (every column arrives as text).
EntrySummary summaryFromRow(const SQLRow& row);
// An integer column, no value when NULL or not an integer.
std::optional<qint64> integerValue(const SQLRow& row, QByteArrayView column);

}
