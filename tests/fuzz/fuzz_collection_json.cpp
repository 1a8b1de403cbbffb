// The stored form of a reading collection, `ReadingCollection::fromJson`, on any JSON text.
#include "FuzzSupport.h"

#include "core/model/ReadingCollection.h"

#include <optional>

using namespace FuzzSupport;

// Reads the input as a collection without copying it. A refusal must carry a message. An accepted
// collection must read back from its stored bytes and store the same bytes again; the check
// compares the two written forms, not the input, which may be spelled differently.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<ReadingCollection> collection;
    const QString refusal = refusalOf([&] { collection = ReadingCollection::fromJson(LibraryJSON::parse(bytes)); });
    if (!collection) {
        require(!refusal.isEmpty(), "a collection was refused without a message");
        return 0;
    }
    const QByteArray written = stored(collection->toJson());
    std::optional<ReadingCollection> again;
    const QString second = refusalOf([&] { again = ReadingCollection::fromJson(LibraryJSON::parse(written)); });
    require(again.has_value(), "a stored collection does not read back", second.toUtf8() + '\n' + written);
    require(stored(again->toJson()) == written, "a stored collection changes when read back", written);
    return 0;
}
