#include "app/NoteFile.h"

#include "core/model/LibraryError.h"
#include "core/support/DescribedError.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

LibraryError notARegularFile()
{
    return LibraryError::invalid(QStringLiteral("只能导入普通文件；文件夹、管道和设备无法读取。"));
}

LibraryError tooLarge()
{
    return LibraryError::invalid(QStringLiteral("普通笔记文件最多 64 MB；整库迁移请使用岚页 JSON 备份。"));
}

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}

void requireRegularFile(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        throw FileSystemError(errno, path, QStringLiteral("读取文件"));
    if (!S_ISREG(status.st_mode))
        throw notARegularFile();
}

QString readNoteFile(const QString& path, qint64 limit)
{
    // Non-blocking, so that a pipe or a device put in the file's place after the check cannot hang
    // the open; it is refused just below.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        throw FileSystemError(errno, path, QStringLiteral("读取文件"));
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        throw FileSystemError(errno, path, QStringLiteral("读取文件"));
    if (!S_ISREG(status.st_mode))
        throw notARegularFile();
    if (status.st_size > limit)
        throw tooLarge();

    // The reported size may be wrong (0 under /proc, or the file grows): read at most one byte more
    // than allowed, which is enough to tell that it is too large.
    const qint64 bound = limit + 1;
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(std::min<qint64>(std::max<qint64>(status.st_size, 0) + 1, bound)));
    constexpr qint64 chunk = 1 << 20;
    while (bytes.size() < bound) {
        const qsizetype before = bytes.size();
        const qint64 wanted = std::min<qint64>(chunk, bound - before);
        bytes.resize(before + static_cast<qsizetype>(wanted));
        const ssize_t count = ::read(file.get(), bytes.data() + before, static_cast<size_t>(wanted));
        if (count < 0) {
            const int error = errno;
            bytes.resize(before);
            if (error == EINTR)
                continue;
            throw FileSystemError(error, path, QStringLiteral("读取文件"));
        }
        bytes.resize(before + count);
        if (count == 0)
            break;
    }
    if (bytes.size() > limit)
        throw tooLarge();

    // Stateless: a sequence cut at the end is an error too. The default flags drop a leading BOM.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw LibraryError::invalid(QStringLiteral("文件不是有效的 UTF-8 文本，无法导入。"));
    return text;
}
