#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

#include <sys/types.h>

// The temporary file through which a backup is written. The destination is replaced, in one
// rename, only by `finish()`; until then it is never touched. A writer that is destroyed
// unfinished removes its temporary file. One writer belongs to one thread.
class ArchiveWriter final {
public:
    // The system call that writes bytes; tests inject failing or short writes.
    using WriteFunction = std::function<ssize_t(int fd, const void* data, size_t size)>;

    // Creates the temporary file ".varnoly-<UUID>.tmp" (mode 0600) beside `destination`.
    // Throws `LibraryError::invalid("无法创建导出文件。")` when it cannot be created.
    explicit ArchiveWriter(const QString& destination, WriteFunction write = {});
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Writes all of `bytes`, however many calls it takes. Throws `FileSystemError` with the
    // system's error number (a full disk included).
    void write(QByteArrayView bytes);
    // Flushes the file to disk, closes it and renames it over the destination. Throws
    // `FileSystemError` with the system's error number; the destination is then unchanged.
    void finish();

    QString destination() const { return m_destination; }
    QString temporary() const { return m_temporary; }

private:
    QString m_destination;
    QString m_temporary;
    WriteFunction m_write;
    int m_fd = -1;
    bool m_finished = false;
};
