#include "ui/tools/FileDialogSavePathChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

FileDialogSavePathChooser::FileDialogSavePathChooser(QWidget* parent) : m_parent(parent) {}

void FileDialogSavePathChooser::chooseSavePath(const QString& proposedName, const QString& defaultSuffix,
                                               const QStringList& nameFilters,
                                               std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new QFileDialog(m_parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::ShowDirsOnly, false);
    dialog->setNameFilters(nameFilters);
    dialog->setDefaultSuffix(defaultSuffix);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog->setDirectory(folder.isEmpty() ? QDir::homePath() : folder);
    dialog->selectFile(proposedName);
    dialog->setWindowModality(Qt::WindowModal);

    // Exactly one answer, whichever way the dialog ends.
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
