/*
 * Helpers for file panels: they pick a start folder and show a given QFileDialog window-modal
 * without blocking, passing its one outcome to a callback.
 */
#include "ui/tools/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include <memory>

namespace FileDialogs {

QString startFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty writable location means the documents folder is unknown, so the home folder is
    // used.
    return folder.isEmpty() ? QDir::homePath() : folder;
}

void open(QFileDialog* dialog, std::function<void(std::optional<QString>)> done)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // Both lambdas share this flag, so only the first of fileSelected or rejected reaches `done`.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done, answered](const QString& path) {
        if (*answered)
            return;
        *answered = true;
        done(path);
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [done, answered] {
        if (*answered)
            return;
        *answered = true;
        done(std::nullopt);
    });
    dialog->open();
}

}
