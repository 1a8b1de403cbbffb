// Note-batch import.
#include "DictionaryStore.h"

#include "model/LibraryError.h"

ImportResult DictionaryStore::importLocked(const ImportBatch&, const QString&)
{
    throw LibraryError::invalid(QStringLiteral("导入尚未实现。"));
}
