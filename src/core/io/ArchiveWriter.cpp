#include "core/io/ArchiveWriter.h"

#include "core/model/LibraryError.h"
#include "core/support/DescribedError.h"

#include "core/support/FilePaths.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString temporaryPrefix = QStringLiteral(".varnoly-");
const QString temporarySuffix = QStringLiteral(".tmp");

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `fd` is still the file named `path` (a cleanup may have removed the name meanwhile).
bool stillNamed(int fd, const QByteArray& path)
{
    struct stat open;
    struct stat named;
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && sameFile(open, named);
}

int lockFile(int fd, int operation)
{
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Removes the temporary files in `folder` that were left by writers that died: those that no live
// writer holds locked. Only regular files of this user with exactly a writer's name are touched, and
// any failure leaves the file alone.
void removeStaleTemporaries(const QString& folder, const QString& ownName)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    const int folderFD = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == ownName || !ArchiveWriter::isTemporaryName(name))
            continue;
        const int fd = ::openat(folderFD, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat open;
        struct stat named;
        if (::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && open.st_uid == ::geteuid()
            && lockFile(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(folderFD, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(open, named))
            ::unlinkat(folderFD, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

}

bool ArchiveWriter::isTemporaryName(const QString& name)
{
    if (name.size() != temporaryPrefix.size() + 36 + temporarySuffix.size() || !name.startsWith(temporaryPrefix)
        || !name.endsWith(temporarySuffix))
        return false;
    const QStringView uuid = QStringView(name).mid(temporaryPrefix.size(), 36);
    for (qsizetype i = 0; i < uuid.size(); ++i) {
        const QChar c = uuid.at(i);
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != u'-' : !((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

ArchiveWriter::ArchiveWriter(const QString& destination, WriteFunction write) : m_write(std::move(write))
{
    m_destination = FilePaths::absolute(destination);
    const QString folder = FilePaths::folderOf(m_destination);
    if (!m_write)
        m_write = [](int fd, const void* data, size_t size) { return ::write(fd, data, size); };

    QString name;
    // Another export's cleanup can remove the new file between its creation and its lock; the name is
    // then made anew.
    for (int attempt = 0; attempt < 3 && m_lockFD < 0; ++attempt) {
        name = temporaryPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + temporarySuffix;
        m_temporary = (folder.endsWith(u'/') ? folder : folder + u'/') + name;
        const QByteArray path = QFile::encodeName(m_temporary);
        do {
            m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        } while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0)
            throw LibraryError::invalid(QStringLiteral("无法创建导出文件。"));
        // The lock has a descriptor of its own, so that it outlives the writing one until the rename.
        m_lockFD = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (m_lockFD >= 0 && lockFile(m_lockFD, LOCK_EX) == 0 && stillNamed(m_lockFD, path))
            break;
        if (stillNamed(m_fd, path))
            ::unlink(path.constData());
        ::close(m_fd);
        m_fd = -1;
        if (m_lockFD >= 0)
            ::close(m_lockFD);
        m_lockFD = -1;
    }
    if (m_fd < 0)
        throw LibraryError::invalid(QStringLiteral("无法创建导出文件。"));
    removeStaleTemporaries(folder, name);
}

ArchiveWriter::~ArchiveWriter()
{
    // Removed while still locked, so that no cleanup of another export takes it for a stale one.
    if (!m_finished)
        ::unlink(QFile::encodeName(m_temporary).constData());
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_lockFD >= 0)
        ::close(m_lockFD);
}

// Failures name the file the user chose: the temporary beside it is ours, and gone afterwards.
void ArchiveWriter::write(QByteArrayView bytes)
{
    if (m_fd < 0)
        throw FileSystemError(EBADF, m_destination, QStringLiteral("写入文件"));
    const char* data = bytes.data();
    size_t remaining = size_t(bytes.size());
    while (remaining > 0) {
        const ssize_t written = m_write(m_fd, data, remaining);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw FileSystemError(errno, m_destination, QStringLiteral("写入文件"));
        }
        // A write that makes no progress would loop for ever; the disk is taken to be full.
        if (written == 0)
            throw FileSystemError(ENOSPC, m_destination, QStringLiteral("写入文件"));
        data += written;
        remaining -= size_t(written);
    }
}

void ArchiveWriter::finish()
{
    if (m_fd < 0)
        throw FileSystemError(EBADF, m_destination, QStringLiteral("写入文件"));
    if (::fsync(m_fd) != 0)
        throw FileSystemError(errno, m_destination, QStringLiteral("写入文件"));
    // The descriptor is released by close even when close reports an error: never close it twice.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        throw FileSystemError(errno, m_destination, QStringLiteral("写入文件"));
    if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_destination).constData()) != 0)
        throw FileSystemError(errno, m_destination, QStringLiteral("保存文件"));
    m_finished = true;
    ::close(m_lockFD);
    m_lockFD = -1;
}
