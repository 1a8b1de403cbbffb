// The streaming backup reader, `ArchiveFile::read` through `JSONRecordReader`. The first input byte
// picks the chunk size (1, 2, 7 or 65,536 bytes); the rest is the file. Whatever the chunk size, the
// reader must hand over the same records and end the same way as with the real chunk size.
#include "FuzzSupport.h"

#include "core/io/ArchiveFile.h"
#include "core/io/ArchiveFileError.h"

using namespace FuzzSupport;

namespace {

// Everything the reader handed over, then how it ended.
QByteArray outcome(qsizetype chunkSize)
{
    QByteArray log;
    try {
        ArchiveFile::read(
            inputPath(),
            [&log](const Entry& entry) { log += "entry " + stored(entry.toJson()) + '\n'; },
            [&log](const ReadingCollection& collection) { log += "collection " + stored(collection.toJson()) + '\n'; },
            chunkSize);
        log += "done";
    } catch (const ArchiveFileError&) {
        log += "not a backup";
    } catch (const DescribedError& error) {
        log += "refused: " + error.description().toUtf8();
    }
    return log;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const qsizetype chunkSizes[] = {1, 2, 7, 65536};
    const qsizetype chunkSize = chunkSizes[data[0] % 4];
    writeInput(data + 1, size - 1);

    const QByteArray small = outcome(chunkSize);
    if (chunkSize != 65536) {
        const QByteArray whole = outcome(65536);
        require(small == whole, "the chunk size changes what the reader reads",
                "chunk " + QByteArray::number(chunkSize) + ":\n" + small + "\nchunk 65536:\n" + whole);
    }
    return 0;
}
