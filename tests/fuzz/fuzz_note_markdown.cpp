// Markdown reading notes: `LibraryImport::parseMarkdown` on any text.
#include "FuzzSupport.h"

#include "core/io/LibraryImport.h"

#include <optional>

using namespace FuzzSupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<ImportBatch> batch;
    const QString refusal = refusalOf([&] { batch = LibraryImport::parseMarkdown(text); });
    if (!batch) {
        require(!refusal.isEmpty(), "parseMarkdown refused without a message");
        return 0;
    }
    require(!batch->entries.isEmpty(), "a parsed note has no entries");
    require(batch->collectionTitle.has_value(), "a parsed note has no collection title");
    require(!batch->collectionSubtitle.has_value(), "a parsed note has a collection subtitle");
    // The drafts are already validated: validating again refuses nothing and changes nothing.
    for (const EntryDraft& draft : std::as_const(batch->entries)) {
        std::optional<EntryDraft> again;
        const QString second = refusalOf([&] { again = draft.validated(); });
        require(again.has_value(), "a parsed draft fails validation", second.toUtf8());
        require(stored(again->toJson()) == stored(draft.toJson()), "validating a parsed draft changes it",
                stored(draft.toJson()));
    }
    return 0;
}
