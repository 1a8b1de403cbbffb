/*
 * Builds a save dialog over the parent that accepts any file name, with the given filters and
 * default suffix, starting in the shared start folder. The dialog and done then go to
 * FileDialogs::open.
 */
#include "ui/tools/FileDialogSavePathChooser.h"

#include "ui/tools/FileDialogs.h"

#include <QFileDialog>

FileDialogSavePathChooser::FileDialogSavePathChooser(QWidget* parent) : m_parent(parent) {}

void FileDialogSavePathChooser::chooseSavePath(const QString& proposedName, const QString& defaultSuffix,
                                               const QStringList& nameFilters,
                                               std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new QFileDialog(m_parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::ShowDirsOnly, false);
    dialog->setNameFilters(nameFilters);
    dialog->setDefaultSuffix(defaultSuffix);
    dialog->setDirectory(FileDialogs::startFolder());
    // Pre-fills the name field with the proposed name.
    dialog->selectFile(proposedName);
    FileDialogs::open(dialog, std::move(done));
}
