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

    // Creates the temporary file ".varnoly-<UUID>.tmp" (mode 0600) beside `destination` and holds an
    // advisory lock (flock) on it until the writer is done. Then removes the temporary files of that
    // name pattern in the same folder that no live writer holds locked: those of exports that were
    // killed. Throws `LibraryError::invalid("无法创建导出文件。")` when the file cannot be created.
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

    // Whether `name` is a temporary file name of a writer: ".varnoly-", an upper-case UUID, ".tmp".
    static bool isTemporaryName(const QString& name);

private:
    QString m_destination;
    QString m_temporary;
    WriteFunction m_write;
    int m_fd = -1;
    // A second descriptor of the temporary file that holds its lock until the rename.
    int m_lockFD = -1;
    bool m_finished = false;
};
