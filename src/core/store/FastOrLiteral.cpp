#include "core/store/FastOrLiteral.h"

Q_LOGGING_CATEGORY(storeLog, "varnoly.store", QtWarningMsg)

bool hasIndexes(SQLiteConnection& db, const QByteArrayList& names)
{
    if (names.isEmpty())
        return true;
    QByteArray sql = "SELECT COUNT(*) FROM sqlite_schema WHERE type='index' AND name IN (?";
    QList<SQLValue> values{SQLValue::text(names.first())};
    for (qsizetype i = 1; i < names.size(); ++i) {
        sql += ",?";
        values.append(SQLValue::text(names.at(i)));
    }
    sql += ')';
    return db.scalar(sql, values) == names.size();
}
