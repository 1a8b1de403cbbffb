// The backup preview, `LibraryImport::previewArchive`, on any file. It must agree with a full read.
#include "FuzzSupport.h"

#include "core/io/ArchiveFile.h"
#include "core/io/ArchiveFileError.h"
#include "core/io/LibraryImport.h"

#include <optional>

using namespace FuzzSupport;

// The preview and a full ArchiveFile::read both work on the input written to the shared file, and
// their outcomes must match.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    writeInput(data, size);

    std::optional<ArchivePreview> preview;
    const QString refusal = refusalOf([&] { preview = LibraryImport::previewArchive(inputPath()); });

    qsizetype count = 0;
    QStringList titles;
    bool notArchive = false;
    QString readRefusal;
    // The full read counts every entry and keeps every title; an empty collection callback is
    // passed.
    try {
        ArchiveFile::read(
            inputPath(),
            [&](const Entry& entry) {
                ++count;
                titles.append(entry.title());
            },
            {});
    } catch (const ArchiveFileError&) {
        notArchive = true;
    } catch (const DescribedError& error) {
        readRefusal = error.description();
    }

    // A file the reader rejects as no backup gets neither preview nor refusal, a refused one gets
    // the same message, and a readable one must have a preview.
    if (notArchive) {
        require(!preview && refusal.isEmpty(), "a file that is not a backup was previewed or refused");
    } else if (!readRefusal.isEmpty()) {
        require(!preview && refusal == readRefusal, "a damaged backup was previewed differently",
                refusal.toUtf8() + " / " + readRefusal.toUtf8());
    } else {
        require(preview.has_value(), "a readable backup has no preview", refusal.toUtf8());
        require(preview->count == count, "the preview counts differently");
        // The preview holds at most the first 8 titles; mid(0, 8) returns the whole list when
        // there are fewer.
        require(preview->titles == titles.mid(0, 8), "the preview shows other titles");
    }
    return 0;
}
