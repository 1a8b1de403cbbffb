#include "core/store/ListStatements.h"

#include "core/model/LibraryError.h"
#include "core/support/TextRules.h"

namespace ListStatements {

QString searchText(const LibraryQuery& query)
{
    const QString text = TextRules::trimmed(query.text);
    if (TextRules::hasMoreCharactersThan(text, 256))
        throw LibraryError::invalid(QStringLiteral("搜索内容不能超过 256 个字符。"));
    // Bound texts end at the first NUL character; cutting here keeps the quoted phrase closed.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : TextRules::trimmed(text.left(nul));
}

QString ftsPhrase(const QString& text)
{
    QString phrase = text;
    phrase.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QStringLiteral("\"") + phrase + QStringLiteral("\"");
}

bool isShortSearch(const QString& text)
{
    return TextRules::characterCount(text) < 3;
}

// ---- The filter shared by both forms ------------------------------------------------------------

void Filter::add(const QByteArray& condition, const QList<SQLValue>& values)
{
    m_conditions.append(condition);
    m_values.append(values);
}

QByteArray Filter::where() const
{
    return " WHERE " + m_conditions.join(" AND ");
}

namespace {

// The columns of a page row, followed by its position column.
const QByteArray pageColumns = "SELECT e.id,e.title,e.english,e.summary,e.category,e.kind,e.mastery,e.favorite,";

enum class Order { Collection, Recent, Due, Title };

Order orderOf(const LibraryQuery& query)
{
    if (query.collectionID)
        return Order::Collection;
    if (query.recentOnly)
        return Order::Recent;
    if (query.dueOnly)
        return Order::Due;
    return Order::Title;
}

const char* positionColumn(Order order)
{
    return order == Order::Collection ? "ce.position AS position" : "NULL AS position";
}

QByteArray trashColumnTest(const LibraryQuery& query)
{
    return query.trashOnly ? "e.deleted_at IS NOT NULL" : "e.deleted_at IS NULL";
}

// The conditions of a list in the order both forms state them. The forms differ only in how they
// test the trash state and the search, which they hand in (`search` absent without a search text).
Filter filterOf(const LibraryQuery& query, const QByteArray& trash, const std::optional<Statement>& search, double now)
{
    Filter filter;
    filter.add(trash);
    if (query.entryID)
        filter.add("e.id=?", {SQLValue::text(*query.entryID)});
    if (query.collectionID)
        filter.add("ce.collection_id=?", {SQLValue::text(*query.collectionID)});
    if (search)
        filter.add(search->sql, search->values);
    if (query.category)
        filter.add("e.category=?", {SQLValue::text(*query.category)});
    if (query.mastery)
        filter.add("e.mastery=?", {SQLValue::text(rawValue(*query.mastery))});
    if (query.favoritesOnly)
        filter.add("e.favorite=1");
    if (query.dueOnly)
        filter.add("e.due_at<=?", {SQLValue::real(now)});
    if (query.recentOnly)
        filter.add("e.opened_at IS NOT NULL");
    return filter;
}

QByteArray jsonArray(const QList<qint64>& rowids)
{
    QByteArray json = "[";
    json.reserve(rowids.size() * 8 + 2);
    for (qsizetype i = 0; i < rowids.size(); ++i) {
        if (i > 0)
            json += ',';
        json += QByteArray::number(rowids.at(i));
    }
    json += ']';
    return json;
}

}

// ---- The literal form ---------------------------------------------------------------------------

Literal::Literal(const LibraryQuery& query, const QString& text, double now)
{
    QByteArray joins;
    if (query.collectionID)
        joins += " JOIN collection_entries ce ON ce.entry_id=e.id";
    std::optional<Statement> search;
    if (!text.isEmpty()) {
        joins += " JOIN entries_fts ON entries_fts.id=e.id";
        // The trigram index cannot look up texts shorter than three characters: those take a plain
        // substring test (SQLite's lower() folds ASCII letters only).
        search = isShortSearch(text) ? Statement{"instr(lower(entries_fts.body),lower(?))>0", {SQLValue::text(text)}}
                                     : Statement{"entries_fts MATCH ?", {SQLValue::text(ftsPhrase(text))}};
    }
    m_filter = filterOf(query, trashColumnTest(query), search, now);
    m_from = " FROM entries e" + joins + m_filter.where();

    const Order order = orderOf(query);
    m_position = positionColumn(order);
    switch (order) {
    case Order::Collection:
        m_order = "ce.position ASC";
        break;
    case Order::Recent:
        m_order = "e.opened_at DESC,e.id";
        break;
    case Order::Due:
        m_order = "e.due_at ASC,e.title_key,e.id";
        break;
    case Order::Title:
        m_order = "e.title_key ASC,e.id";
        break;
    }
}

Statement Literal::count() const
{
    return {"SELECT COUNT(*)" + m_from, m_filter.values()};
}

Statement Literal::anchor(const QString& anchorID) const
{
    return {QByteArray("SELECT ordinal FROM (SELECT e.id,ROW_NUMBER() OVER (ORDER BY ") + m_order + ") AS ordinal" + m_from
                + ") WHERE id=?",
            m_filter.values() + QList<SQLValue>{SQLValue::text(anchorID)}};
}

Statement Literal::page(qint64 limit, qint64 offset) const
{
    return {pageColumns + m_position + m_from + " ORDER BY " + m_order + " LIMIT ? OFFSET ?",
            m_filter.values() + QList<SQLValue>{SQLValue::integer(limit), SQLValue::integer(offset)}};
}

// ---- The fast form ------------------------------------------------------------------------------
//
// Why each statement returns the literal rows:
// - Live title keys are unique (the partial unique index entries_title), so among live entries the
//   order "title_key, id" is the order of title_key alone, which entries_title holds. Every plan
//   relies on it, so a file without entries_title is listed by the literal statements.
// - entries_fts keeps one row per entry with the entry's rowid (`save` writes it so), so the
//   literal join on the id is the same as a test of the entry's rowid.
// - A filter on a column of an index that leads with deleted_at is the same as membership of the
//   rowid in that index's range, since deleted_at is constrained as well.
// - The literal anchor is the row number of the anchor in the total order of the filtered list:
//   one plus the number of filtered entries that come before it, key by key.

namespace {

// A prescan with more matches than this walks the order's index and tests membership; fewer matches
// are looked up one by one and sorted.
constexpr qsizetype manyMatches = 256;

// The trashed entries, as rowids read from the trashed range of entries_recent alone.
const QByteArray trashedRowids = "(SELECT rowid FROM entries INDEXED BY entries_recent WHERE deleted_at IS NOT NULL)";

bool hasAsciiLetter(const QString& text)
{
    for (const QChar c : text) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return true;
    }
    return false;
}

QByteArray anchorColumn(const char* column)
{
    return QByteArray("(SELECT ") + column + " FROM entries WHERE id=?)";
}

}

const QByteArrayList& Fast::indexes()
{
    static const QByteArrayList names = {"entries_title", "entries_category", "entries_due", "entries_recent",
                                         "sqlite_autoindex_entries_1"};
    return names;
}

bool Fast::scansBodies(const LibraryQuery& query)
{
    const QString text = searchText(query);
    return !text.isEmpty() && !query.entryID && isShortSearch(text);
}

std::optional<Statement> Fast::prescan(const LibraryQuery& query, const QString& text)
{
    if (text.isEmpty() || query.entryID)
        return std::nullopt;
    if (!isShortSearch(text))
        return Statement{"SELECT rowid FROM entries_fts WHERE entries_fts MATCH ? ORDER BY rowid",
                         {SQLValue::text(ftsPhrase(text))}};
    // byte_instr and byte_instr_lower (core/sqlite/TextSearch) give what instr() and
    // instr(lower(),lower()) give, by a byte search. lower() changes ASCII letters only: without any in
    // the text, a match in the lowered body is a match of the same bytes in the body itself. The bodies
    // are read from the table where the full-text table keeps its columns (`id` its rowid, `c1` the
    // body), in rowid order: the full-text table would copy every body once more on its way out.
    if (hasAsciiLetter(text))
        return Statement{"SELECT id FROM entries_fts_content WHERE byte_instr_lower(c1,?)>0", {SQLValue::text(text)}};
    return Statement{"SELECT id FROM entries_fts_content WHERE byte_instr(c1,?)>0", {SQLValue::text(text)}};
}

Fast::Fast(const LibraryQuery& query, const QString& text, double now, const std::optional<QList<qint64>>& matches)
    : m_query(query)
{
    const Order order = orderOf(query);

    // How the search is applied: one entry's own full-text row is tested, found by rowid; any other
    // list tests membership in the prescan's rowids.
    std::optional<Statement> search;
    if (!text.isEmpty() && query.entryID) {
        search = isShortSearch(text)
            ? Statement{"EXISTS(SELECT 1 FROM entries_fts_content c WHERE c.id=e.rowid AND byte_instr_lower(c.c1,?)>0)",
                        {SQLValue::text(text)}}
            : Statement{"EXISTS(SELECT 1 FROM entries_fts f WHERE f.rowid=e.rowid AND f.entries_fts MATCH ?)",
                        {SQLValue::text(ftsPhrase(text))}};
    } else if (!text.isEmpty()) {
        search = Statement{"e.rowid IN (SELECT value FROM json_each(?))", {SQLValue::text(jsonArray(matches.value_or(QList<qint64>())))}};
    }

    // A collection's members are found through the id index, which holds their rowids; whether they
    // are in the trash is then the rowid's membership in the trashed range of entries_recent. With no
    // filter on other columns no entries row is read until the page's own rows.
    const bool membersByIndex = query.collectionID && !query.category && !query.mastery && !query.favoritesOnly
        && !query.dueOnly && !query.recentOnly && !(query.entryID && !text.isEmpty());
    const QByteArray trash = !membersByIndex ? trashColumnTest(query)
        : query.trashOnly                    ? "e.rowid IN " + trashedRowids
                                             : "e.rowid NOT IN " + trashedRowids;
    m_filter = filterOf(query, trash, search, now);
    m_unfiltered = m_filter.size() == 1 && !query.trashOnly && !query.collectionID;
    // entries_category holds the title key of every entry, trashed ones included: a trash list with no
    // filter outside that index is sorted by key from the index alone.
    m_trashByKey = query.trashOnly && order == Order::Title && !query.entryID && text.isEmpty() && !query.mastery
        && !query.favoritesOnly;

    // Which index serves the list.
    if (query.collectionID) {
        m_lookupFrom = " FROM entries e JOIN collection_entries ce ON ce.entry_id=e.id";
        if (query.entryID)
            m_walkFrom = m_lookupFrom; // One entry is found by its id first.
        else if (membersByIndex)
            m_walkFrom = " FROM collection_entries ce CROSS JOIN entries e INDEXED BY sqlite_autoindex_entries_1 ON e.id=ce.entry_id";
        else
            m_walkFrom = " FROM collection_entries ce CROSS JOIN entries e ON e.id=ce.entry_id";
        m_countFrom = m_walkFrom;
    } else if (matches && matches->size() <= manyMatches) {
        // A few matches are looked up by rowid and sorted; no index may draw the planner into a walk.
        m_lookupFrom = m_walkFrom = m_countFrom = " FROM entries e NOT INDEXED";
    } else {
        m_lookupFrom = " FROM entries e";
        if (query.entryID || query.category) {
            m_walkFrom = m_lookupFrom;
        } else {
            // The index that holds the list's order is walked, testing each entry.
            switch (order) {
            case Order::Title:
                m_walkFrom = query.trashOnly ? " FROM entries e INDEXED BY entries_category" : " FROM entries e INDEXED BY entries_title";
                break;
            case Order::Due:
                m_walkFrom = " FROM entries e INDEXED BY entries_due";
                break;
            case Order::Recent:
                m_walkFrom = " FROM entries e INDEXED BY entries_recent";
                break;
            case Order::Collection:
                break;
            }
        }
        // A count without a search reads the index of its most selective filter, the planner's choice;
        // a count of many matches walks like the page.
        m_countFrom = matches ? m_walkFrom : m_lookupFrom;
    }

    m_position = positionColumn(order);
    // The page's order is the anchor's keys.
    for (const Key& key : orderKeys(QString())) {
        if (!m_order.isEmpty())
            m_order += ',';
        m_order += key.column + (key.descending ? " DESC" : "");
    }
}

QList<Fast::Key> Fast::orderKeys(const QString& anchorID) const
{
    const SQLValue id = SQLValue::text(anchorID);
    const Key byID{"e.id", false, "?", {id}};
    switch (orderOf(m_query)) {
    case Order::Collection:
        return {{"ce.position", false, "(SELECT position FROM collection_entries WHERE collection_id=? AND entry_id=?)",
                 {SQLValue::text(*m_query.collectionID), id}}};
    case Order::Recent:
        return {{"e.opened_at", true, anchorColumn("opened_at"), {id}}, byID};
    case Order::Due:
        return {{"e.due_at", false, anchorColumn("due_at"), {id}}, {"e.title_key", false, anchorColumn("title_key"), {id}}, byID};
    case Order::Title:
        break;
    }
    const Key byTitle{"e.title_key", false, anchorColumn("title_key"), {id}};
    // Live title keys are unique: the key alone decides.
    if (!m_query.trashOnly)
        return {byTitle};
    return {byTitle, byID};
}

Statement Fast::count() const
{
    // Every entry is either live or in the trash; both counts are read from indexes alone.
    if (m_unfiltered)
        return {"SELECT (SELECT COUNT(*) FROM entries)-(SELECT COUNT(*) FROM entries WHERE deleted_at IS NOT NULL)", {}};
    return {"SELECT COUNT(*)" + m_countFrom + m_filter.where(), m_filter.values()};
}

Statement Fast::anchor(const QString& anchorID) const
{
    // The entries before the anchor: for each key, those equal to the anchor in every earlier key and
    // before it in this one.
    Statement before;
    QByteArray equalSoFar;
    QList<SQLValue> equalValues;
    for (const Key& key : orderKeys(anchorID)) {
        if (!before.sql.isEmpty())
            before.sql += '+';
        before.sql += "(SELECT COUNT(*)" + m_walkFrom + m_filter.where() + equalSoFar + " AND " + key.column
            + (key.descending ? ">" : "<") + key.anchorValue + ')';
        before.values += m_filter.values() + equalValues + key.anchorValues;
        equalSoFar += " AND " + key.column + '=' + key.anchorValue;
        equalValues += key.anchorValues;
    }
    return {"SELECT CASE WHEN EXISTS(SELECT 1" + m_lookupFrom + m_filter.where() + " AND e.id=?) THEN 1+" + before.sql
                + " END AS ordinal",
            m_filter.values() + QList<SQLValue>{SQLValue::text(anchorID)} + before.values};
}

Statement Fast::page(qint64 limit, qint64 offset) const
{
    return {pageColumns + m_position + m_walkFrom + m_filter.where() + " ORDER BY " + m_order + " LIMIT ? OFFSET ?",
            m_filter.values() + QList<SQLValue>{SQLValue::integer(limit), SQLValue::integer(offset)}};
}

std::optional<Statement> Fast::pageBounds(qint64 limit, qint64 offset) const
{
    if (!m_trashByKey)
        return std::nullopt;
    const QByteArray key = "(SELECT e.title_key FROM entries e INDEXED BY entries_category" + m_filter.where()
        + " ORDER BY e.title_key LIMIT 1 OFFSET ?)";
    return Statement{"SELECT " + key + " AS first," + key + " AS last",
                     m_filter.values() + QList<SQLValue>{SQLValue::integer(offset)} + m_filter.values()
                         + QList<SQLValue>{SQLValue::integer(offset + limit - 1)}};
}

Statement Fast::page(qint64 limit, qint64 offset, const QByteArray& first, const std::optional<QByteArray>& last) const
{
    // The rows whose keys lie between the page's first and last key are a stretch of the whole order
    // that begins at the place of the first key, one past the count of smaller keys.
    const QByteArray from = " FROM entries e INDEXED BY entries_category" + m_filter.where();
    QList<SQLValue> values = m_filter.values() + QList<SQLValue>{SQLValue::text(first)};
    QByteArray sql = pageColumns + "NULL AS position" + from + " AND e.title_key>=?";
    if (last) {
        sql += " AND e.title_key<=?";
        values.append(SQLValue::text(*last));
    }
    sql += " ORDER BY e.title_key,e.id LIMIT ? OFFSET ?-(SELECT COUNT(*)" + from + " AND e.title_key<?)";
    values += QList<SQLValue>{SQLValue::integer(limit), SQLValue::integer(offset)} + m_filter.values()
        + QList<SQLValue>{SQLValue::text(first)};
    return {sql, values};
}

// ---- Rows before the count ----------------------------------------------------------------------
//
// Why the walk returns the literal rows: live title keys are unique and entries_title holds them in
// order, so the matches among the live entries up to a key are the first matches of the whole list. A
// body is tested as the fast form tests one entry's own full-text row. The count is the number of
// full-text rows that match and belong to an entry of the list, each entry having one such row with its
// own rowid.

bool RowsFirst::applies(const LibraryQuery& query, const QString& text)
{
    // A phrase of three or more characters is found through the trigram index at little cost; testing
    // one entry's row against it costs more than reading the index, so only shorter texts walk.
    return !text.isEmpty() && isShortSearch(text) && orderOf(query) == Order::Title && !query.trashOnly
        && !query.entryID && !query.anchorEntryID;
}

RowsFirst::RowsFirst(const LibraryQuery& query, const QString& text, double now)
{
    // The same test of a body as the prescan's, on one row at a time (`c`).
    m_bodyTest = hasAsciiLetter(text) ? Statement{"byte_instr_lower(c.c1,?)>0", {SQLValue::text(text)}}
                                      : Statement{"byte_instr(c.c1,?)>0", {SQLValue::text(text)}};
    const Statement exists{"EXISTS(SELECT 1 FROM entries_fts_content c WHERE c.id=e.rowid AND " + m_bodyTest.sql + ')',
                           m_bodyTest.values};
    m_filter = filterOf(query, trashColumnTest(query), exists, now);
    m_countFilter = filterOf(query, trashColumnTest(query), std::nullopt, now);
    m_liveOnly = m_countFilter.size() == 1;
}

Statement RowsFirst::walkEnd(qint64 place)
{
    return {"SELECT title_key FROM entries INDEXED BY entries_title WHERE deleted_at IS NULL ORDER BY title_key LIMIT 1 OFFSET ?",
            {SQLValue::integer(place)}};
}

Statement RowsFirst::page(qint64 limit, qint64 offset, const std::optional<QByteArray>& lastKey) const
{
    Statement page{pageColumns + "NULL AS position FROM entries e INDEXED BY entries_title" + m_filter.where(),
                   m_filter.values()};
    if (lastKey) {
        page.sql += " AND e.title_key<=?";
        page.values.append(SQLValue::text(*lastKey));
    }
    page.sql += " ORDER BY e.title_key LIMIT ? OFFSET ?";
    page.values += QList<SQLValue>{SQLValue::integer(limit), SQLValue::integer(offset)};
    return page;
}

Statement RowsFirst::count() const
{
    // Every body is tested once in rowid order; the entries of the list are a set made once (the plus
    // keeps the rowid test from turning into one look-up per entry of that set). Every full-text row
    // belongs to an entry, so a list of every live entry needs only the smaller set of the trashed ones.
    if (m_liveOnly)
        return {"SELECT COUNT(*) FROM entries_fts_content c WHERE " + m_bodyTest.sql + " AND +c.id NOT IN " + trashedRowids,
                m_bodyTest.values};
    return {"SELECT COUNT(*) FROM entries_fts_content c WHERE " + m_bodyTest.sql + " AND +c.id IN (SELECT e.rowid FROM entries e"
                + m_countFilter.where() + ')',
            m_bodyTest.values + m_countFilter.values()};
}

// ---- Running ------------------------------------------------------------------------------------

namespace {

void checkPaging(const LibraryQuery& query)
{
    if (query.limit < 1 || query.limit > 200 || query.offset < 0)
        throw LibraryError::invalid(QStringLiteral("每页应为 1–200 条，偏移不能为负数。"));
}

qint64 offsetOfPlace(std::optional<qint64> ordinal, const LibraryQuery& query)
{
    if (ordinal && *ordinal >= 1)
        return (*ordinal - 1) / query.limit * query.limit;
    return query.offset;
}

void readPage(SQLiteConnection& db, const Statement& statement, EntryPage& page)
{
    db.forEachRow(statement.sql, statement.values, [&page](const SQLRow& row) { page.entries.append(summaryFromRow(row)); });
}

}

EntryPage listLiteral(SQLiteConnection& db, const LibraryQuery& query, double now)
{
    checkPaging(query);
    const Literal statements(query, searchText(query), now);
    EntryPage page;
    const Statement count = statements.count();
    page.total = db.scalar(count.sql, count.values);
    page.offset = query.offset;
    if (query.anchorEntryID) {
        const Statement anchor = statements.anchor(*query.anchorEntryID);
        const QList<SQLRow> rows = db.rows(anchor.sql, anchor.values);
        if (!rows.isEmpty())
            page.offset = offsetOfPlace(integerValue(rows.first(), "ordinal"), query);
    }
    readPage(db, statements.page(query.limit, page.offset), page);
    return page;
}

EntryPage listFast(SQLiteConnection& db, const LibraryQuery& query, double now)
{
    checkPaging(query);
    const QString text = searchText(query);
    EntryPage page;
    page.offset = query.offset;
    std::optional<QList<qint64>> matches;
    if (const std::optional<Statement> prescan = Fast::prescan(query, text)) {
        QList<qint64> rowids;
        db.forEachRow(prescan->sql, prescan->values,
                      [&rowids](const SQLRow& row) { rowids.append(row.firstValue().toLongLong()); });
        // Nothing matches the search: the literal statements give total 0, no anchor and no rows.
        if (rowids.isEmpty())
            return page;
        matches = std::move(rowids);
    }
    const Fast statements(query, text, now, matches);
    const Statement count = statements.count();
    page.total = db.scalar(count.sql, count.values);
    if (query.anchorEntryID) {
        const Statement anchor = statements.anchor(*query.anchorEntryID);
        const QList<SQLRow> rows = db.rows(anchor.sql, anchor.values);
        if (!rows.isEmpty())
            page.offset = offsetOfPlace(integerValue(rows.first(), "ordinal"), query);
    }
    if (const std::optional<Statement> bounds = statements.pageBounds(query.limit, page.offset)) {
        const QList<SQLRow> rows = db.rows(bounds->sql, bounds->values);
        const std::optional<QByteArray> first = rows.isEmpty() ? std::nullopt : rows.first().bytes("first");
        // No first key: the offset lies past the end of the list.
        if (first)
            readPage(db, statements.page(query.limit, page.offset, *first, rows.first().bytes("last")), page);
        return page;
    }
    readPage(db, statements.page(query.limit, page.offset), page);
    return page;
}

EntryPage listRowsFirst(SQLiteConnection& db, const LibraryQuery& query, double now, const std::function<void(PageRows)>& rows)
{
    checkPaging(query);
    const QString text = searchText(query);
    if (!RowsFirst::applies(query, text))
        return listFast(db, query, now);
    const RowsFirst statements(query, text, now);
    // The walk tests at most this many entries per row it needs; a search with fewer matches is read by
    // the prescan, which finds them all at the cost of the count.
    const qint64 entriesPerRow = 64;
    const Statement end = RowsFirst::walkEnd(entriesPerRow * (query.offset + query.limit + 1) - 1);
    const QList<SQLRow> ends = db.rows(end.sql, end.values);
    const std::optional<QByteArray> lastKey = ends.isEmpty() ? std::nullopt : ends.first().bytes("title_key");

    EntryPage page;
    page.offset = query.offset;
    readPage(db, statements.page(query.limit + 1, query.offset, lastKey), page);
    const bool more = page.entries.size() > query.limit;
    if (!more && lastKey)
        return listFast(db, query, now);
    if (more)
        page.entries.removeLast();
    if (!more && (page.offset == 0 || !page.entries.isEmpty())) {
        // The walk went to the end of the list: its rows are every match from the offset on.
        page.total = page.offset + page.entries.size();
        return page;
    }
    rows(PageRows{page.entries, page.offset, more});
    const Statement count = statements.count();
    page.total = db.scalar(count.sql, count.values);
    return page;
}

// ---- Rows ---------------------------------------------------------------------------------------

std::optional<qint64> integerValue(const SQLRow& row, QByteArrayView column)
{
    const std::optional<QByteArray> text = row.bytes(column);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

EntrySummary summaryFromRow(const SQLRow& row)
{
    EntrySummary summary;
    summary.id = row.text("id");
    summary.title = row.text("title");
    summary.english = row.text("english");
    summary.summary = row.text("summary");
    summary.category = row.text("category");
    summary.kind = entryKindFromRaw(row.text("kind")).value_or(EntryKind::Concept);
    summary.mastery = masteryFromRaw(row.text("mastery")).value_or(Mastery::New);
    summary.favorite = row.bytes("favorite") == QByteArray("1");
    summary.position = integerValue(row, "position");
    return summary;
}

}
