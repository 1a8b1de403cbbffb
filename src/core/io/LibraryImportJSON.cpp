// Reading notes in JSON: a batch object, or a bare array of entry contents.
#include "core/io/LibraryImport.h"

#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"

#include <QJsonArray>

namespace {

QString jsonMessage()
{
    return QStringLiteral("JSON 应为包含 entries 数组的对象，或词条数组。每个词条至少需要 title 和 summary。");
}

}

namespace LibraryImport {

ImportBatch decode(QByteArrayView bytes)
{
    QJsonValue value;
    try {
        // Any parse failure becomes the same invalid message.
        value = LibraryJSON::parse(bytes);
    } catch (const DescribedError&) {
        throw LibraryError::invalid(jsonMessage());
    }
    try {
        // The batch-object form is tried first; its failure is swallowed so the bare-array form
        // gets a try.
        return ImportBatch::fromJson(value);
    } catch (const DescribedError&) {
    }
    if (value.isArray()) {
        try {
            ImportBatch batch;
            const QJsonArray drafts = value.toArray();
            batch.entries.reserve(drafts.size());
            for (const QJsonValue& draft : drafts)
                batch.entries.append(EntryDraft::fromJson(draft));
            return batch;
        } catch (const DescribedError&) {
        }
    }
    throw LibraryError::invalid(jsonMessage());
}

}
