/*
 * Counts a backup's entries in one streaming pass and keeps the first eight titles; a file that is
 * not a backup yields no preview, while any other read error passes through.
 */
#include "core/io/LibraryImport.h"

#include "core/io/ArchiveFile.h"
#include "core/io/ArchiveFileError.h"

namespace LibraryImport {

std::optional<ArchivePreview> previewArchive(const QString& path)
{
    constexpr qsizetype shownTitles = 8;
    ArchivePreview preview;
    try {
        ArchiveFile::read(
            path,
            [&preview](const Entry& entry) {
                ++preview.count;
                if (preview.titles.size() < shownTitles)
                    preview.titles.append(entry.title());
            },
            {});
    } catch (const ArchiveFileError&) {
        return std::nullopt;
    }
    return preview;
}

}
