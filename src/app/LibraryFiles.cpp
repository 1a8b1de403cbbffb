/*
 * Writes the library to a file the user picks. exportLibrary asks the SavePathChooser for a path,
 * then runs the write on the model's background worker between beginWork and endWork of Exporting,
 * and reports success as a notification or failure as the model's error. The Markdown form goes
 * through writeMarkdown, which commits it with QSaveFile; the JSON form is written by the store's
 * exportArchive(path).
 */
#include "app/LibraryFiles.h"

#include "app/AppModel.h"
#include "app/SavePathChooser.h"
#include "core/io/LibraryExport.h"
#include "core/model/LibraryError.h"

#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace LibraryFiles {

void writeMarkdown(DictionaryStore& store, const QString& path)
{
    // Replacing the library or its journal files would destroy the open library.
    store.refuseLibraryFile(path);
    // The whole document is built in memory before the file is opened, so a failure while
    // exporting throws before anything is written.
    const QByteArray bytes = LibraryExport::markdown(store.exportArchive(true)).toUtf8();
    QSaveFile file(path);
    // Never fall back to writing the destination in place: a failure must leave it as it was.
    file.setDirectWriteFallback(false);
    // commit() replaces the destination only after open and the full write succeeded; without a
    // commit, QSaveFile discards its temporary file when it goes out of scope.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw LibraryError::invalid(QStringLiteral("无法写入“") + path + QStringLiteral("”：") + file.errorString());
}

void exportLibrary(AppModel& model, bool markdown, SavePathChooser& chooser)
{
    // This shared_ptr copy, captured by the background job, keeps the store alive until the job
    // ends, whatever the model holds by then.
    const std::shared_ptr<DictionaryStore> store = model.store();
    if (!store)
        return;
    const QString proposedName = markdown ? QStringLiteral("岚页概念词典.md") : QStringLiteral("岚页词库备份.json");
    const QString suffix = markdown ? QStringLiteral("md") : QStringLiteral("json");
    const QStringList filters = markdown ? QStringList{QStringLiteral("Markdown (*.md)")}
                                         : QStringList{QStringLiteral("JSON (*.json)")};
    // The chooser answers later: the QPointer turns null if the model is destroyed meanwhile, and
    // each callback checks it before use.
    QPointer<AppModel> guard(&model);
    chooser.chooseSavePath(proposedName, suffix, filters, [guard, store, markdown](std::optional<QString> path) {
        // An empty path is treated like a cancelled chooser.
        if (!guard || !path || path->isEmpty())
            return;
        const QString destination = *path;
        guard->beginWork(AppModel::Work::Exporting);
        guard->background<bool>(
            guard.data(),
            [store, markdown, destination] {
                if (markdown)
                    writeMarkdown(*store, destination);
                else
                    store->exportArchive(destination);
                return true;
            },
            [guard, destination](Outcome<bool> outcome) {
                if (!guard)
                    return;
                // Runs only while the model exists, closing the Exporting work begun above whether
                // the write succeeded or threw.
                guard->endWork(AppModel::Work::Exporting);
                if (outcome.succeeded())
                    guard->notify(QStringLiteral("已导出到 ") + QFileInfo(destination).fileName());
                else
                    guard->setError(outcome.error);
            });
    });
}

}
