/*
 * Shows a QFileDialog over the parent for one existing file, filtered by the name filters and
 * starting in the shared start folder. The dialog and done are then passed to FileDialogs::open.
 */
#include "ui/tools/FileDialogOpenPathChooser.h"

#include "ui/tools/FileDialogs.h"

#include <QFileDialog>

FileDialogOpenPathChooser::FileDialogOpenPathChooser(QWidget* parent) : m_parent(parent) {}

void FileDialogOpenPathChooser::chooseOpenPath(const QStringList& nameFilters,
                                               std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new QFileDialog(m_parent);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(nameFilters);
    dialog->setDirectory(FileDialogs::startFolder());
    FileDialogs::open(dialog, std::move(done));
}
