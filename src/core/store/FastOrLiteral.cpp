/*
 * Defines the store's logging category, whose debug messages are off unless enabled.
 * SchemaIndexes::haveAll rereads index names only after the schema version changes, then requires
 * every requested name.
 */
#include "core/store/FastOrLiteral.h"

Q_LOGGING_CATEGORY(storeLog, "varnoly.store", QtWarningMsg)

bool SchemaIndexes::haveAll(SQLiteConnection& db, const QByteArrayList& names)
{
    const qint64 version = db.scalar("PRAGMA schema_version");
    // The starting value of -1 makes the first call load the names.
    if (version != m_schemaVersion) {
        m_present.clear();
        db.forEachRow("SELECT name FROM sqlite_schema WHERE type='index'", {},
                      [this](const SQLRow& row) { m_present.insert(row.bytes("name").value_or(QByteArray())); });
        m_schemaVersion = version;
    }
    for (const QByteArray& name : names) {
        if (!m_present.contains(name))
            return false;
    }
    return true;
}
