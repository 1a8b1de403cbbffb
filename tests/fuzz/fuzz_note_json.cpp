// JSON reading notes: `LibraryImport::decode` on any bytes.
#include "FuzzSupport.h"

#include "core/io/LibraryImport.h"
#include "core/support/TextRules.h"

#include <optional>

using namespace FuzzSupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<ImportBatch> batch;
    const QString refusal = refusalOf([&] { batch = LibraryImport::decode(bytes); });
    if (!batch) {
        require(refusal == QStringLiteral("JSON 应为包含 entries 数组的对象，或词条数组。每个词条至少需要 title 和 summary。"),
                "decode refused with another message", refusal.toUtf8());
        return 0;
    }

    // What was read is written back in the batch form and reads back to the same thing.
    const QByteArray written = stored(batch->toJson());
    std::optional<ImportBatch> again;
    const QString second = refusalOf([&] { again = LibraryImport::decode(written); });
    require(again.has_value(), "a decoded batch does not decode again", second.toUtf8() + '\n' + written);
    require(stored(again->toJson()) == written, "a decoded batch changes when read again", written);

    // The store validates every draft of a batch; validation refuses or normalises, nothing else.
    for (const EntryDraft& draft : std::as_const(batch->entries)) {
        refusalOf([&] {
            const EntryDraft valid = draft.validated();
            TextRules::titleKey(valid.title);
            valid.searchText();
        });
    }
    return 0;
}
