// The stored form of an entry, `Entry::fromJson`, on any JSON text.
#include "FuzzSupport.h"

#include "core/model/Entry.h"
#include "core/support/TextRules.h"

#include <optional>

using namespace FuzzSupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<Entry> entry;
    const QString refusal = refusalOf([&] { entry = Entry::fromJsonText(bytes); });
    if (!entry) {
        require(!refusal.isEmpty(), "an entry was refused without a message");
        return 0;
    }

    // The stored form of what was read reads back and is written again byte for byte.
    const QByteArray written = stored(entry->toJson());
    std::optional<Entry> again;
    const QString second = refusalOf([&] { again = Entry::fromJsonText(written); });
    require(again.has_value(), "a stored entry does not read back", second.toUtf8() + '\n' + written);
    require(stored(again->toJson()) == written, "a stored entry changes when read back", written);

    // What the store does with an entry it reads: validate, key the title, index the text.
    refusalOf([&] {
        const EntryDraft valid = entry->content.validated();
        TextRules::titleKey(valid.title);
        valid.searchText();
    });
    return 0;
}
