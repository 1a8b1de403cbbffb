/*
 * Finds the seed JSON resource under a list of base folders, reads its bytes with POSIX calls and
 * decodes them into starter entries and a reading collection. `load` tries the folders in order
 * and uses the first one where the file exists. A read or decode failure there is thrown, and
 * later folders are not tried. `defaultFolders` derives its candidates from the executable's link
 * in /proc.
 */
#include "core/store/SeedContent.h"

#include "core/model/JsonReader.h"
#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"
#include "core/support/DescribedError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>

namespace {

// The whole file, or the system's error of the first step that fails.
QByteArray readWholeFile(const QString& path)
{
    // O_CLOEXEC keeps the descriptor out of any child process started while the file is open.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw FileSystemError(errno, path, QStringLiteral("读取文件"));
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        // A read interrupted by a signal is retried rather than reported as a failure.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            // errno is saved first because close may overwrite it.
            const int error = errno;
            ::close(descriptor);
            throw FileSystemError(error, path, QStringLiteral("读取文件"));
        }
        // A count of zero is end of file, so an empty file yields an empty array.
        if (count == 0)
            break;
        bytes.append(buffer, count);
    }
    ::close(descriptor);
    return bytes;
}

}

QStringList SeedContent::defaultFolders()
{
    QStringList folders;
    std::error_code error;
    // If the link cannot be read, the list stays empty and `load` throws the missing-resource
    // error. For example, /opt/app/bin/app gives /opt/app/bin and then /opt/app/Resources.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const QString folder = QString::fromStdString(executable.parent_path().string());
        folders.append(folder);
        folders.append(QDir::cleanPath(folder + QStringLiteral("/../Resources")));
    }
    return folders;
}

SeedContent SeedContent::load(const QStringList& baseFolders)
{
    for (const QString& base : baseFolders) {
        const QString path = QDir(base).filePath(resourcePath());
        // Only existence is checked, so an unreadable file here still ends the search with its
        // read error.
        if (!QFileInfo::exists(path))
            continue;
        return fromJson(LibraryJSON::parse(QByteArrayView(readWholeFile(path))));
    }
    throw LibraryError::invalid(QStringLiteral("应用包内的初始学习资料缺失，请重新下载完整应用。"));
}

SeedContent SeedContent::fromJson(const QJsonValue& value)
{
    const JsonReader json(value, "初始学习资料");
    SeedContent seed;
    for (const QJsonValue& draft : json.requireArray("entries"))
        seed.entries.append(EntryDraft::fromJson(draft));
    seed.collection = ReadingCollection::fromJson(json.require("collection"));
    return seed;
}
