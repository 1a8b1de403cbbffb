// Imports of reading notes and backups.
#include "app/AppModel.h"
#include "app/AppModelParts.h"

#include "core/model/LibraryError.h"

// A batch import switches to the collection it reports and uses the plain import wording.
void AppModel::importBatch(const ImportBatch& batch, std::function<void(bool)> done)
{
    runImport([batch](DictionaryStore& store) -> std::optional<ImportResult> {
        return store.importBatch(batch, QStringLiteral("import"));
    },
              true, false, std::move(done));
}

// Backup restores keep the current section and use the restore wording.
void AppModel::importArchive(const LibraryArchive& archive, std::function<void(bool)> done)
{
    runImport([archive](DictionaryStore& store) -> std::optional<ImportResult> {
        return store.importArchive(archive, QStringLiteral("restore-backup"));
    },
              false, true, std::move(done));
}

// Reads the backup from a file path. It is otherwise the same as importArchive.
void AppModel::importArchiveFile(const QString& path, std::function<void(bool)> done)
{
    runImport([path](DictionaryStore& store) { return store.importArchive(path, QStringLiteral("restore-backup")); },
              false, true, std::move(done));
}

// Follows mutate's pattern with a Work::Importing guard. There are two failure kinds: the
// background work failing, or the work returning no result. An empty result becomes an
// invalid-input error asking for a JSON backup file.
void AppModel::runImport(std::function<std::optional<ImportResult>(DictionaryStore&)> work, bool switchToCollection,
                         bool isBackup, std::function<void(bool)> done)
{
    if (!m_store || m_isSaving) {
        finish(done, false);
        return;
    }
    auto guard = std::make_shared<SavingGuard>(this, Work::Importing);
    const std::shared_ptr<DictionaryStore> store = m_store;
    background<std::optional<ImportResult>>(
        this, [store, work] { return work(*store); },
        [this, done, guard, switchToCollection, isBackup](Outcome<std::optional<ImportResult>> outcome) {
            std::optional<QString> failure;
            if (!outcome.succeeded())
                failure = outcome.error;
            else if (!*outcome.value)
                failure = LibraryError::invalid(QStringLiteral("请选择岚页 JSON 备份文件。")).description();
            if (failure) {
                {
                    Batch batch(this);
                    assign(m_error, failure, &AppModel::errorChanged);
                    guard->release();
                }
                finish(done, false);
                return;
            }
            // This is reached only when both the outcome and its inner optional hold a value.
            const ImportResult result = **outcome.value;
            // setSection runs before the reload, so the reload reads the new collection's list.
            if (switchToCollection && result.collectionID)
                setSection(LibrarySection::collection(*result.collectionID));
            reloadAfterChange([this, done, guard, result, isBackup] {
                {
                    Batch batch(this);
                    // For example, created 5 and skipped 2 reports five entries added and two
                    // existing ones left as they were. The backup wording calls those two kept
                    // rather than skipped.
                    if (isBackup)
                        notify(QStringLiteral("恢复 ") + QString::number(result.created) + QStringLiteral(" 个词条，保留 ")
                               + QString::number(result.skipped) + QStringLiteral(" 个已有词条"));
                    else
                        notify(QStringLiteral("收录 ") + QString::number(result.created) + QStringLiteral(" 个词条，跳过 ")
                               + QString::number(result.skipped) + QStringLiteral(" 个已有词条"));
                    // The guard is released in the same batch as the notification, after the
                    // reload has finished.
                    guard->release();
                }
                finish(done, true);
            });
        });
}
