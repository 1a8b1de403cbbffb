#include "ui/tools/FileDialogOpenPathChooser.h"

#include <QFileDialog>

#include <memory>

FileDialogOpenPathChooser::FileDialogOpenPathChooser(QWidget* parent) : m_parent(parent) {}

void FileDialogOpenPathChooser::chooseOpenPath(const QStringList& nameFilters,
                                               std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new QFileDialog(m_parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(nameFilters);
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
