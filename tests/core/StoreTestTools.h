#pragma once

// Small helpers shared by the store tests: catching a refusal, writing rows the way another program
// would, and a text image of the whole library to compare states before and after a failed change.

#include "TestSupport.h"
#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"
#include "core/support/DescribedError.h"

#include <QTest>
#include <QVariant>

#include <sqlite3.h>

#include <optional>

namespace StoreTest {

// The description of what `call` throws; "<no error>" when it returns.
template <typename Call>
QString failure(Call&& call)
{
    try {
        call();
    } catch (const DescribedError& error) {
        return error.description();
    }
    return QStringLiteral("<no error>");
}

// The kind of the `LibraryError` that `call` throws; no value when it returns or throws anything else.
template <typename Call>
std::optional<LibraryError::Kind> failureKind(Call&& call)
{
    try {
        call();
    } catch (const LibraryError& error) {
        return error.kind();
    } catch (...) {
    }
    return std::nullopt;
}

// Runs one statement on `db` with bound values: QString as text, integers as integers, double as
// real, an invalid QVariant as NULL. Returns SQLite's message on failure, an empty text on success.
inline QString run(sqlite3* db, const QString& sql, const QVariantList& values = {})
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        switch (value.typeId()) {
        case QMetaType::QString: {
            const QByteArray utf8 = value.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray utf8 = value.toByteArray();
            sqlite3_bind_text(statement, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Double:
            sqlite3_bind_double(statement, i + 1, value.toDouble());
            break;
        case QMetaType::UnknownType:
            sqlite3_bind_null(statement, i + 1);
            break;
        default:
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        }
    }
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    QString message;
    if (result != SQLITE_DONE)
        message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return message;
}

// Rewrites an entry's payload (and its revision column) as another program might.
inline QString writePayload(sqlite3* db, const Entry& entry)
{
    return run(db, QStringLiteral("UPDATE entries SET payload=?,revision=? WHERE id=?"),
               {LibraryJSON::bytes(entry.toJson()), entry.revision, entry.id});
}

// Every row of one query, as one text: the columns of a row each followed by "|", a row a line.
inline QString rows(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return QStringLiteral("<cannot read: ") + QString::fromUtf8(sqlite3_errmsg(db)) + u'>';
    QString text;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const unsigned char* value = sqlite3_column_text(statement, i);
            text += value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QStringLiteral("NULL");
            text += u'|';
        }
        text += u'\n';
    }
    sqlite3_finalize(statement);
    return text;
}

// Every row of every table of the library, as one text.
inline QString dump(sqlite3* db)
{
    static const char* const queries[] = {
        "SELECT * FROM metadata ORDER BY key",
        "SELECT rowid,* FROM entries ORDER BY rowid",
        "SELECT rowid,id,body FROM entries_fts ORDER BY rowid",
        "SELECT rowid,* FROM collections ORDER BY rowid",
        "SELECT * FROM collection_entries ORDER BY collection_id,position,entry_id",
        "SELECT * FROM history ORDER BY id",
    };
    QString text;
    for (const char* query : queries)
        text += QString::fromLatin1(query) + u'\n' + rows(db, query);
    return text;
}

}
