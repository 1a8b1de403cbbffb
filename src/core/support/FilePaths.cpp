#include "core/support/FilePaths.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <optional>
#include <cstdlib>

#include <sys/stat.h>

namespace FilePaths {

namespace {

std::optional<QString> realPath(const QString& path)
{
    char buffer[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), buffer))
        return std::nullopt;
    return QFile::decodeName(buffer);
}

}

QString absolute(const QString& path)
{
    if (path.startsWith(u'/'))
        return path;
    // Joined by hand: QDir would clean the result, and takes a name that begins with ":" for a resource.
    const QString current = QDir::currentPath();
    return current.endsWith(u'/') ? current + path : current + u'/' + path;
}

QString folderOf(const QString& absolutePath)
{
    const qsizetype slash = absolutePath.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : absolutePath.left(slash);
}

QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString resolved(const QString& path)
{
    const QString full = absolute(path);
    if (const std::optional<QString> real = realPath(full))
        return *real;
    if (const std::optional<QString> folder = realPath(folderOf(full)))
        return (folder->endsWith(u'/') ? *folder : *folder + u'/') + nameOf(full);
    return full;
}

std::optional<Identity> identityOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Identity{quint64(info.st_dev), quint64(info.st_ino)};
}

bool sameFile(const QString& a, const QString& b)
{
    const std::optional<Identity> first = identityOf(a);
    const std::optional<Identity> second = identityOf(b);
    if (first || second)
        return first == second;
    // Neither exists: a link at the name would be followed when the file is created, so the names are
    // compared where they resolve.
    const QString left = resolved(a);
    const QString right = resolved(b);
    const std::optional<Identity> leftFolder = identityOf(folderOf(left));
    return leftFolder && leftFolder == identityOf(folderOf(right)) && nameOf(left) == nameOf(right);
}

}
