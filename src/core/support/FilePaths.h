#pragma once

#include <QString>

#include <optional>

// File paths as the system resolves them. A path is never cleaned as text: "link/.." names the parent
// of the folder that `link` points at, which only the system can tell.
namespace FilePaths {

// An absolute path as it is; a relative one with the current folder in front.
QString absolute(const QString& path);
// Everything before the last "/" of an absolute path ("/" for a file in the root folder).
QString folderOf(const QString& absolutePath);
// The last component of a path.
QString nameOf(const QString& path);
// The path with every symbolic link and "." or ".." resolved, as the system does; when the file does
// not exist, its folder resolved and the name kept; when neither exists, the absolute path as it is.
QString resolved(const QString& path);

// The file a path names now, by device and inode (links followed): it outlives renames, and another
// file put at the same path has another identity.
struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const Identity&) const = default;
};
// No value when nothing is there (or it cannot be looked at).
std::optional<Identity> identityOf(const QString& path);

// Whether two paths name one file, however each reaches it (links, a bind mount, a second mount of the
// same file system): by identity when both exist; never when only one does; when neither does, whether
// both would stand under the same name in the same folder, so that a file created through one is the
// file the other names.
bool sameFile(const QString& a, const QString& b);

}
