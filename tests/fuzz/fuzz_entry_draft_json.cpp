// Entry content, `EntryDraft::fromJson` (the lenient reading), on any JSON text, and its validation.
#include "FuzzSupport.h"

#include "core/model/EntryDraft.h"
#include "core/support/TextRules.h"

#include <optional>

using namespace FuzzSupport;

// Same round trip as for collections: a refusal needs a message, and a written draft reads back to
// the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<EntryDraft> draft;
    const QString refusal = refusalOf([&] { draft = EntryDraft::fromJson(LibraryJSON::parse(bytes)); });
    if (!draft) {
        require(!refusal.isEmpty(), "a draft was refused without a message");
        return 0;
    }

    // The lenient reading may accept loose input, so only the written form, not the input, must be
    // stable.
    const QByteArray written = stored(draft->toJson());
    std::optional<EntryDraft> again;
    const QString second = refusalOf([&] { again = EntryDraft::fromJson(LibraryJSON::parse(written)); });
    require(again.has_value(), "a written draft does not read back", second.toUtf8() + '\n' + written);
    require(stored(again->toJson()) == written, "a written draft changes when read back", written);

    std::optional<EntryDraft> valid;
    // Validation may refuse a draft; its message is not needed here.
    refusalOf([&] { valid = draft->validated(); });
    if (valid) {
        // Validation normalises once: a valid draft validates to itself.
        std::optional<EntryDraft> twice;
        const QString third = refusalOf([&] { twice = valid->validated(); });
        require(twice.has_value(), "a validated draft fails validation", third.toUtf8());
        require(stored(twice->toJson()) == stored(valid->toJson()), "validating twice changes a draft",
                stored(valid->toJson()));
        // Both results are discarded: the calls only need to finish on a validated draft without a
        // crash or an escaping exception.
        TextRules::titleKey(valid->title);
        valid->searchText();
    }
    return 0;
}
