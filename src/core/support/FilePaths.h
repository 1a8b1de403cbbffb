#pragma once

#include <QString>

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

}
