#pragma once

#include <QStringList>

// What the import sheet shows of a backup file: how many entries, and the first eight titles.
struct ArchivePreview {
    qint64 count = 0;
    QStringList titles;
};
