#pragma once

#include "core/model/LibraryError.h"

// The fast statements name the schema's indexes. A file that has lost one (another program shares the
// file, and a file at schema version 1 is never migrated again) still answers, through the literal
// statements, which return the same rows.
template <typename Fast, typename Literal>
auto fastOrLiteral(Fast fast, Literal literal) -> decltype(fast())
{
    try {
        return fast();
    } catch (const LibraryError& error) {
        if (error.kind() != LibraryError::Kind::Database || !error.payload().startsWith(u"no such index"))
            throw;
        return literal();
    }
}
