#include "core/io/ArchiveWriter.h"

#include "core/model/LibraryError.h"
#include "core/support/DescribedError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

ArchiveWriter::ArchiveWriter(const QString& destination, WriteFunction write) : m_write(std::move(write))
{
    // A bare file name has no folder of its own: resolve it against the working folder first.
    const QFileInfo info(QDir::current().absoluteFilePath(destination));
    m_destination = info.absoluteFilePath();
    m_temporary = info.absolutePath() + QStringLiteral("/.varnoly-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".tmp");
    if (!m_write)
        m_write = [](int fd, const void* data, size_t size) { return ::write(fd, data, size); };

    do {
        m_fd = ::open(QFile::encodeName(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        throw LibraryError::invalid(QStringLiteral("无法创建导出文件。"));
}

ArchiveWriter::~ArchiveWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_finished)
        ::unlink(QFile::encodeName(m_temporary).constData());
}

void ArchiveWriter::write(QByteArrayView bytes)
{
    if (m_fd < 0)
        throw FileSystemError(EBADF, m_temporary, QStringLiteral("写入文件"));
    const char* data = bytes.data();
    size_t remaining = size_t(bytes.size());
    while (remaining > 0) {
        const ssize_t written = m_write(m_fd, data, remaining);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw FileSystemError(errno, m_temporary, QStringLiteral("写入文件"));
        }
        // A write that makes no progress would loop for ever; the disk is taken to be full.
        if (written == 0)
            throw FileSystemError(ENOSPC, m_temporary, QStringLiteral("写入文件"));
        data += written;
        remaining -= size_t(written);
    }
}

void ArchiveWriter::finish()
{
    if (m_fd < 0)
        throw FileSystemError(EBADF, m_temporary, QStringLiteral("写入文件"));
    if (::fsync(m_fd) != 0)
        throw FileSystemError(errno, m_temporary, QStringLiteral("写入文件"));
    // The descriptor is released by close even when close reports an error: never close it twice.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        throw FileSystemError(errno, m_temporary, QStringLiteral("写入文件"));
    if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_destination).constData()) != 0)
        throw FileSystemError(errno, m_destination, QStringLiteral("保存文件"));
    m_finished = true;
}
