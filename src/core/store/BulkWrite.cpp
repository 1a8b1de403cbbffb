#include "core/store/BulkWrite.h"

namespace BulkWrite {

void checkpoint(SQLiteConnection& db) noexcept
{
    try {
        // A blocked TRUNCATE checkpoint would otherwise wait out the busy timeout for the readers.
        db.execute("PRAGMA busy_timeout=0");
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (...) {
    }
    try {
        db.execute("PRAGMA busy_timeout=5000");
    } catch (...) {
    }
}

}
