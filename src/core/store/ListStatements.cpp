#include "core/store/ListStatements.h"

#include "core/model/LibraryError.h"
#include "core/support/TextRules.h"

namespace ListStatements {

namespace {

// A prescan with more matches than this walks the order's index and tests membership; fewer matches
// are looked up one by one and sorted.
constexpr qsizetype manyMatches = 256;

bool hasAsciiLetter(const QString& text)
{
    for (const QChar c : text) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return true;
    }
    return false;
}

}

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

// ---- The literal form ---------------------------------------------------------------------------

Literal::Literal(const LibraryQuery& query, const QString& text, double now)
{
    QByteArray joins;
    QByteArrayList conditions;
    conditions.append(query.trashOnly ? "e.deleted_at IS NOT NULL" : "e.deleted_at IS NULL");
    if (query.entryID) {
        conditions.append("e.id=?");
        m_values.append(SQLValue::text(*query.entryID));
    }
    if (query.collectionID) {
        joins += " JOIN collection_entries ce ON ce.entry_id=e.id";
        conditions.append("ce.collection_id=?");
        m_values.append(SQLValue::text(*query.collectionID));
    }
    if (!text.isEmpty()) {
        joins += " JOIN entries_fts ON entries_fts.id=e.id";
        // The trigram index cannot look up texts shorter than three characters: those take a plain
        // substring test (SQLite's lower() folds ASCII letters only).
        if (isShortSearch(text)) {
            conditions.append("instr(lower(entries_fts.body),lower(?))>0");
            m_values.append(SQLValue::text(text));
        } else {
            conditions.append("entries_fts MATCH ?");
            m_values.append(SQLValue::text(ftsPhrase(text)));
        }
    }
    if (query.category) {
        conditions.append("e.category=?");
        m_values.append(SQLValue::text(*query.category));
    }
    if (query.mastery) {
        conditions.append("e.mastery=?");
        m_values.append(SQLValue::text(rawValue(*query.mastery)));
    }
    if (query.favoritesOnly)
        conditions.append("e.favorite=1");
    if (query.dueOnly) {
        conditions.append("e.due_at<=?");
        m_values.append(SQLValue::real(now));
    }
    if (query.recentOnly)
        conditions.append("e.opened_at IS NOT NULL");
    m_from = " FROM entries e" + joins + " WHERE " + conditions.join(" AND ");

    if (query.collectionID) {
        m_position = "ce.position AS position";
        m_order = "ce.position ASC";
    } else if (query.recentOnly) {
        m_position = "NULL AS position";
        m_order = "e.opened_at DESC,e.id";
    } else if (query.dueOnly) {
        m_position = "NULL AS position";
        m_order = "e.due_at ASC,e.title_key";
    } else {
        m_position = "NULL AS position";
        m_order = "e.title_key ASC,e.id";
    }
}

Statement Literal::count() const
{
    return {"SELECT COUNT(*)" + m_from, m_values};
}

Statement Literal::anchor(const QString& anchorID) const
{
    return {QByteArray("SELECT ordinal FROM (SELECT e.id,ROW_NUMBER() OVER (ORDER BY ") + m_order + ") AS ordinal" + m_from
                + ") WHERE id=?",
            m_values + QList<SQLValue>{SQLValue::text(anchorID)}};
}

Statement Literal::page(qint64 limit, qint64 offset) const
{
    return {QByteArray("SELECT e.id,e.title,e.english,e.summary,e.category,e.kind,e.mastery,e.favorite,") + m_position
                + m_from + " ORDER BY " + m_order + " LIMIT ? OFFSET ?",
            m_values + QList<SQLValue>{SQLValue::integer(limit), SQLValue::integer(offset)}};
}

// ---- The fast form ------------------------------------------------------------------------------
//
// Why each statement returns the literal rows:
// - Live title keys are unique (the partial unique index entries_title), so among live entries the
//   order "title_key, id" is the order of title_key alone, which entries_title holds.
// - entries_fts keeps one row per entry with the entry's rowid (`save` writes it so), so the
//   literal join on the id is the same as a test of the entry's rowid.
// - A filter on a column of an index that leads with deleted_at is the same as membership of the
//   rowid in that index's range, since deleted_at is constrained as well.
// - The literal anchor is the row number of the anchor in the total order of the filtered list:
//   one plus the number of filtered entries whose order key is smaller.

Fast::Fast(const LibraryQuery& query, const QString& text, double now) : m_query(query), m_text(text), m_now(now)
{
    if (query.collectionID)
        m_order = Order::Collection;
    else if (query.recentOnly)
        m_order = Order::Recent;
    else if (query.dueOnly)
        m_order = Order::Due;
    else
        m_order = Order::Title;

    m_conditions.append(query.trashOnly ? "e.deleted_at IS NOT NULL" : "e.deleted_at IS NULL");
    if (query.entryID) {
        m_conditions.append("e.id=?");
        m_values.append(SQLValue::text(*query.entryID));
    }
    if (query.collectionID) {
        m_conditions.append("ce.collection_id=?");
        m_values.append(SQLValue::text(*query.collectionID));
    }
    if (!text.isEmpty()) {
        if (query.entryID) {
            // One entry: its own full-text row is tested, found by rowid.
            if (isShortSearch(text)) {
                m_conditions.append("EXISTS(SELECT 1 FROM entries_fts f WHERE f.rowid=e.rowid AND "
                                    "instr(lower(f.body),lower(?))>0)");
                m_values.append(SQLValue::text(text));
            } else {
                m_conditions.append("EXISTS(SELECT 1 FROM entries_fts f WHERE f.rowid=e.rowid AND f.entries_fts MATCH ?)");
                m_values.append(SQLValue::text(ftsPhrase(text)));
            }
        } else {
            // Replaced by the prescan's rowids before any statement runs.
            m_conditions.append("e.rowid IN (SELECT value FROM json_each(?))");
            m_values.append(SQLValue::text(QByteArray("[]")));
        }
    }
    if (query.category) {
        m_conditions.append("e.category=?");
        m_values.append(SQLValue::text(*query.category));
    }
    if (query.mastery) {
        m_conditions.append("e.mastery=?");
        m_values.append(SQLValue::text(rawValue(*query.mastery)));
    }
    if (query.favoritesOnly)
        m_conditions.append("e.favorite=1");
    if (query.dueOnly) {
        m_conditions.append("e.due_at<=?");
        m_values.append(SQLValue::real(now));
    }
    if (query.recentOnly)
        m_conditions.append("e.opened_at IS NOT NULL");

    // A collection's members are found through the id index, which holds their rowids; whether they
    // are in the trash is then the rowid's membership in the trashed range of entries_recent. With no
    // filter on other columns no entries row is read until the page's own rows.
    m_membersByIndex = query.collectionID && !query.category && !query.mastery && !query.favoritesOnly && !query.dueOnly
        && !query.recentOnly && !(query.entryID && !text.isEmpty());
    // entries_category holds the title key of every entry, trashed ones included: a trash list with no
    // filter outside that index is sorted by key from the index alone.
    m_trashByKey = query.trashOnly && m_order == Order::Title && !query.entryID && text.isEmpty() && !query.mastery
        && !query.favoritesOnly;
    if (m_membersByIndex)
        m_conditions[0] = query.trashOnly
            ? "e.rowid IN (SELECT rowid FROM entries INDEXED BY entries_recent WHERE deleted_at IS NOT NULL)"
            : "e.rowid NOT IN (SELECT rowid FROM entries INDEXED BY entries_recent WHERE deleted_at IS NOT NULL)";
}

std::optional<Statement> Fast::prescan() const
{
    if (m_text.isEmpty() || m_query.entryID)
        return std::nullopt;
    if (!isShortSearch(m_text))
        return Statement{"SELECT rowid FROM entries_fts WHERE entries_fts MATCH ? ORDER BY rowid",
                         {SQLValue::text(ftsPhrase(m_text))}};
    // lower() changes ASCII letters only: without any in the text, a match in the lowered body is
    // a match of the same bytes in the body itself.
    if (hasAsciiLetter(m_text))
        return Statement{"SELECT rowid FROM entries_fts WHERE instr(lower(body),lower(?))>0", {SQLValue::text(m_text)}};
    return Statement{"SELECT rowid FROM entries_fts WHERE instr(body,?)>0", {SQLValue::text(m_text)}};
}

void Fast::setMatches(const QList<qint64>& rowids)
{
    QByteArray json = "[";
    json.reserve(rowids.size() * 8 + 2);
    for (qsizetype i = 0; i < rowids.size(); ++i) {
        if (i > 0)
            json += ',';
        json += QByteArray::number(rowids.at(i));
    }
    json += ']';
    m_matchCount = rowids.size();
    m_matches = json;
    const qsizetype index = m_conditions.indexOf("e.rowid IN (SELECT value FROM json_each(?))");
    if (index < 0)
        return;
    // The value's place: one per condition before it that has a placeholder.
    qsizetype position = 0;
    for (qsizetype i = 0; i < index; ++i)
        position += m_conditions.at(i).count('?');
    m_values[position] = SQLValue::text(json);
}

QByteArray Fast::from(Use use) const
{
    if (m_query.collectionID) {
        // One entry (the anchor, or a list narrowed to an entry) is found by its id first.
        if (use == Use::Lookup || m_query.entryID)
            return " FROM entries e JOIN collection_entries ce ON ce.entry_id=e.id";
        return m_membersByIndex
            ? " FROM collection_entries ce CROSS JOIN entries e INDEXED BY sqlite_autoindex_entries_1 ON e.id=ce.entry_id"
            : " FROM collection_entries ce CROSS JOIN entries e ON e.id=ce.entry_id";
    }
    // The index that holds the list's order is walked, testing each entry, unless the list is
    // narrowed to a few rows that are cheaper to look up and sort.
    const bool fewMatches = m_matchCount && *m_matchCount <= manyMatches;
    // A few matches are looked up by rowid; no index may draw the planner into a walk.
    if (fewMatches)
        return " FROM entries e NOT INDEXED";
    if (use == Use::Lookup || m_query.entryID || m_query.category)
        return " FROM entries e";
    // A count without a search reads the index of its most selective filter, the planner's choice.
    if (use == Use::Count && !m_matchCount)
        return " FROM entries e";
    switch (m_order) {
    case Order::Title:
        return m_query.trashOnly ? " FROM entries e INDEXED BY entries_category" : " FROM entries e INDEXED BY entries_title";
    case Order::Due:
        return " FROM entries e INDEXED BY entries_due";
    case Order::Recent:
        return " FROM entries e INDEXED BY entries_recent";
    case Order::Collection:
        break;
    }
    return " FROM entries e";
}

QByteArray Fast::where() const
{
    return " WHERE " + m_conditions.join(" AND ");
}

Statement Fast::count() const
{
    if (m_conditions.size() == 1 && !m_query.trashOnly && !m_query.collectionID) {
        // Every entry is either live or in the trash; both counts are read from indexes alone.
        return {"SELECT (SELECT COUNT(*) FROM entries)-(SELECT COUNT(*) FROM entries WHERE deleted_at IS NOT NULL)", {}};
    }
    return {"SELECT COUNT(*)" + from(Use::Count) + where(), m_values};
}

Statement Fast::earlier(const QString& anchorID) const
{
    const QByteArray base = "(SELECT COUNT(*)" + from(Use::Ordered) + where();
    const SQLValue id = SQLValue::text(anchorID);
    switch (m_order) {
    case Order::Collection:
        return {base + " AND ce.position<(SELECT position FROM collection_entries WHERE collection_id=? AND entry_id=?))",
                m_values + QList<SQLValue>{SQLValue::text(*m_query.collectionID), id}};
    case Order::Recent:
        return {base + " AND e.opened_at>(SELECT opened_at FROM entries WHERE id=?))+" + base
                    + " AND e.opened_at=(SELECT opened_at FROM entries WHERE id=?) AND e.id<?)",
                m_values + QList<SQLValue>{id} + m_values + QList<SQLValue>{id, id}};
    case Order::Due:
        return {base + " AND e.due_at<(SELECT due_at FROM entries WHERE id=?))+" + base
                    + " AND e.due_at=(SELECT due_at FROM entries WHERE id=?) AND e.title_key<(SELECT title_key FROM entries WHERE id=?))",
                m_values + QList<SQLValue>{id} + m_values + QList<SQLValue>{id, id}};
    case Order::Title:
        break;
    }
    if (!m_query.trashOnly)
        return {base + " AND e.title_key<(SELECT title_key FROM entries WHERE id=?))", m_values + QList<SQLValue>{id}};
    return {base + " AND e.title_key<(SELECT title_key FROM entries WHERE id=?))+" + base
                + " AND e.title_key=(SELECT title_key FROM entries WHERE id=?) AND e.id<?)",
            m_values + QList<SQLValue>{id} + m_values + QList<SQLValue>{id, id}};
}

Statement Fast::anchor(const QString& anchorID) const
{
    const Statement before = earlier(anchorID);
    return {"SELECT CASE WHEN EXISTS(SELECT 1" + from(Use::Lookup) + where() + " AND e.id=?) THEN 1+" + before.sql
                + " END AS ordinal",
            m_values + QList<SQLValue>{SQLValue::text(anchorID)} + before.values};
}

Statement Fast::page(qint64 limit, qint64 offset) const
{
    const char* position = m_order == Order::Collection ? "ce.position AS position" : "NULL AS position";
    const char* order = "e.title_key,e.id";
    switch (m_order) {
    case Order::Collection:
        order = "ce.position";
        break;
    case Order::Recent:
        order = "e.opened_at DESC,e.id";
        break;
    case Order::Due:
        order = "e.due_at,e.title_key";
        break;
    case Order::Title:
        order = m_query.trashOnly ? "e.title_key,e.id" : "e.title_key";
        break;
    }
    return {QByteArray("SELECT e.id,e.title,e.english,e.summary,e.category,e.kind,e.mastery,e.favorite,") + position
                + from(Use::Ordered) + where() + " ORDER BY " + order + " LIMIT ? OFFSET ?",
            m_values + QList<SQLValue>{SQLValue::integer(limit), SQLValue::integer(offset)}};
}

std::optional<Statement> Fast::pageBounds(qint64 limit, qint64 offset) const
{
    if (!m_trashByKey)
        return std::nullopt;
    const QByteArray key = "(SELECT e.title_key FROM entries e INDEXED BY entries_category" + where()
        + " ORDER BY e.title_key LIMIT 1 OFFSET ?)";
    return Statement{"SELECT " + key + " AS first," + key + " AS last",
                     m_values + QList<SQLValue>{SQLValue::integer(offset)} + m_values
                         + QList<SQLValue>{SQLValue::integer(offset + limit - 1)}};
}

Statement Fast::page(qint64 limit, qint64 offset, const QByteArray& first, const std::optional<QByteArray>& last) const
{
    // The rows whose keys lie between the page's first and last key are a stretch of the whole order
    // that begins at the place of the first key, one past the count of smaller keys.
    const QByteArray from = " FROM entries e INDEXED BY entries_category" + where();
    QList<SQLValue> values = m_values + QList<SQLValue>{SQLValue::text(first)};
    QByteArray sql = "SELECT e.id,e.title,e.english,e.summary,e.category,e.kind,e.mastery,e.favorite,NULL AS position" + from
        + " AND e.title_key>=?";
    if (last) {
        sql += " AND e.title_key<=?";
        values.append(SQLValue::text(*last));
    }
    sql += " ORDER BY e.title_key,e.id LIMIT ? OFFSET ?-(SELECT COUNT(*)" + from + " AND e.title_key<?)";
    values += QList<SQLValue>{SQLValue::integer(limit), SQLValue::integer(offset)} + m_values
        + QList<SQLValue>{SQLValue::text(first)};
    return {sql, values};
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
    Fast statements(query, searchText(query), now);
    EntryPage page;
    page.offset = query.offset;
    if (const std::optional<Statement> prescan = statements.prescan()) {
        QList<qint64> rowids;
        db.forEachRow(prescan->sql, prescan->values,
                      [&rowids](const SQLRow& row) { rowids.append(row.firstValue().toLongLong()); });
        // Nothing matches the search: the literal statements give total 0, no anchor and no rows.
        if (rowids.isEmpty())
            return page;
        statements.setMatches(rowids);
    }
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
