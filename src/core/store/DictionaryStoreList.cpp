// Entry lists: filters, full-text search, orders, the anchor page and the page itself.
//
// Every value is bound; the SQL text depends only on which filters are in use, so each combination
// is one cached statement. The search text never becomes SQL or FTS5 syntax.
#include "DictionaryStore.h"

#include "model/LibraryError.h"
#include "support/TextRules.h"

namespace {

// The part of a list statement that selects the matching entries: " FROM entries e", the joins and
// the conditions, with the values bound to its placeholders in order.
struct ListFilter {
    QByteArray joins;
    QByteArrayList conditions;
    QList<SQLValue> values;

    QByteArray sql() const { return " FROM entries e" + joins + " WHERE " + conditions.join(" AND "); }
};

struct ListOrder {
    const char* positionColumn;
    const char* order;
};

void checkPaging(const LibraryQuery& query)
{
    if (query.limit < 1 || query.limit > 200 || query.offset < 0)
        throw LibraryError::invalid(QStringLiteral("每页应为 1–200 条，偏移不能为负数。"));
}

// The trimmed search text, refused past 256 characters.
QString searchTextOf(const LibraryQuery& query)
{
    const QString text = TextRules::trimmed(query.text);
    if (TextRules::hasMoreCharactersThan(text, 256))
        throw LibraryError::invalid(QStringLiteral("搜索内容不能超过 256 个字符。"));
    // Bound texts end at the first NUL character; cutting here keeps the quoted phrase closed.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : TextRules::trimmed(text.left(nul));
}

// One FTS5 phrase that matches the text literally: quoted, with every quotation mark doubled.
QString ftsPhrase(const QString& text)
{
    QString phrase = text;
    phrase.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QStringLiteral("\"") + phrase + QStringLiteral("\"");
}

void addSearch(ListFilter& filter, const QString& text)
{
    filter.joins += " JOIN entries_fts ON entries_fts.id=e.id";
    // The trigram index cannot look up texts shorter than three characters: those take a plain
    // substring test (SQLite's lower() folds ASCII letters only).
    if (TextRules::characterCount(text) < 3) {
        filter.conditions.append("instr(lower(entries_fts.body),lower(?))>0");
        filter.values.append(SQLValue::text(text));
    } else {
        filter.conditions.append("entries_fts MATCH ?");
        filter.values.append(SQLValue::text(ftsPhrase(text)));
    }
}

ListFilter buildFilter(const LibraryQuery& query, const QString& text, const std::function<double()>& now)
{
    ListFilter filter;
    filter.conditions.append(query.trashOnly ? "e.deleted_at IS NOT NULL" : "e.deleted_at IS NULL");
    if (query.entryID) {
        filter.conditions.append("e.id=?");
        filter.values.append(SQLValue::text(*query.entryID));
    }
    if (query.collectionID) {
        filter.joins += " JOIN collection_entries ce ON ce.entry_id=e.id";
        filter.conditions.append("ce.collection_id=?");
        filter.values.append(SQLValue::text(*query.collectionID));
    }
    if (!text.isEmpty())
        addSearch(filter, text);
    if (query.category) {
        filter.conditions.append("e.category=?");
        filter.values.append(SQLValue::text(*query.category));
    }
    if (query.mastery) {
        filter.conditions.append("e.mastery=?");
        filter.values.append(SQLValue::text(rawValue(*query.mastery)));
    }
    if (query.favoritesOnly)
        filter.conditions.append("e.favorite=1");
    if (query.dueOnly) {
        filter.conditions.append("e.due_at<=?");
        filter.values.append(SQLValue::real(now()));
    }
    if (query.recentOnly)
        filter.conditions.append("e.opened_at IS NOT NULL");
    return filter;
}

ListOrder orderFor(const LibraryQuery& query)
{
    if (query.collectionID)
        return {"ce.position AS position", "ce.position ASC"};
    if (query.recentOnly)
        return {"NULL AS position", "e.opened_at DESC,e.id"};
    if (query.dueOnly)
        return {"NULL AS position", "e.due_at ASC,e.title_key"};
    return {"NULL AS position", "e.title_key ASC,e.id"};
}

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

EntryPage DictionaryStore::list(const LibraryQuery& query)
{
    checkPaging(query);
    const QString text = searchTextOf(query);
    std::lock_guard guard(m_lock);
    const ListFilter filter = buildFilter(query, text, [this] { return now(); });
    const QByteArray from = filter.sql();
    const ListOrder order = orderFor(query);

    EntryPage page;
    page.total = m_db->scalar("SELECT COUNT(*)" + from, filter.values);
    page.offset = query.offset;

    if (query.anchorEntryID) {
        QList<SQLValue> values = filter.values;
        values.append(SQLValue::text(*query.anchorEntryID));
        const QList<SQLRow> rows = m_db->rows(
            QByteArray("SELECT ordinal FROM (SELECT e.id,ROW_NUMBER() OVER (ORDER BY ") + order.order + ") AS ordinal"
                + from + ") WHERE id=?",
            values);
        if (!rows.isEmpty()) {
            if (const std::optional<qint64> ordinal = integerValue(rows.first(), "ordinal"); ordinal && *ordinal >= 1)
                page.offset = (*ordinal - 1) / query.limit * query.limit;
        }
    }

    QList<SQLValue> values = filter.values;
    values.append(SQLValue::integer(query.limit));
    values.append(SQLValue::integer(page.offset));
    m_db->forEachRow(QByteArray("SELECT e.id,e.title,e.english,e.summary,e.category,e.kind,e.mastery,e.favorite,")
                         + order.positionColumn + from + " ORDER BY " + order.order + " LIMIT ? OFFSET ?",
                     values, [&page](const SQLRow& row) { page.entries.append(summaryFromRow(row)); });
    return page;
}
