/*
 * Gives the not-a-backup error a fixed description, whatever its kind.
 */
#include "core/io/ArchiveFileError.h"

QString ArchiveFileError::description() const
{
    return QStringLiteral("这个文件不是岚页备份。");
}
