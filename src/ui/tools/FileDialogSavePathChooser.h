#pragma once

#include "app/SavePathChooser.h"

#include <QPointer>

class QWidget;

// The save panel: a window-modal file dialog over `parent`, shown without blocking.
class FileDialogSavePathChooser : public SavePathChooser {
public:
    explicit FileDialogSavePathChooser(QWidget* parent);

    void chooseSavePath(const QString& proposedName, const QString& defaultSuffix, const QStringList& nameFilters,
                        std::function<void(std::optional<QString>)> done) override;

private:
    QPointer<QWidget> m_parent;
};
