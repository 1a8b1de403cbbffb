#pragma once

// Shared pieces of the fuzz targets. A target returns normally when the reader refuses its input
// with one of the library core's own errors; anything else (another exception, a broken invariant, a
// sanitizer report, a hang or an oversized allocation) is a finding that libFuzzer keeps.

#include "core/model/LibraryJSON.h"
#include "core/support/DescribedError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace FuzzSupport {

// Stops the run with a message; libFuzzer records the input that got here.
[[noreturn]] inline void broken(const char* what, const QByteArray& detail = {})
{
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.constData());
    std::abort();
}

inline void require(bool condition, const char* what, const QByteArray& detail = {})
{
    if (!condition)
        broken(what, detail);
}

// Runs `body`; the library core's own refusals are expected and give their description.
template <typename Body>
QString refusalOf(Body&& body)
{
    try {
        body();
    } catch (const DescribedError& error) {
        return error.description();
    }
    return {};
}

// The file the readers that take a path read. One per process, rewritten for every input.
inline const QString& inputPath()
{
    static const QString path = [] {
        const QString folder = QDir::tempPath() + QStringLiteral("/varnoly-fuzz-") + QString::number(::getpid());
        QDir().mkpath(folder);
        std::atexit([] { QDir(QDir::tempPath() + QStringLiteral("/varnoly-fuzz-") + QString::number(::getpid())).removeRecursively(); });
        return folder + QStringLiteral("/input.json");
    }();
    return path;
}

inline void writeInput(const uint8_t* data, size_t size)
{
    const int fd = ::open(QFile::encodeName(inputPath()).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        broken("cannot create the input file");
    size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd, data + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            broken("cannot write the input file");
        done += size_t(written);
    }
    ::close(fd);
}

inline QByteArray stored(const QJsonObject& object)
{
    return LibraryJSON::bytes(object);
}

}
