#pragma once

#include "app/OpenPathChooser.h"

#include <QPointer>

class QWidget;

// The open panel: a window-modal file dialog over `parent` for one existing file, shown without
// blocking.
class FileDialogOpenPathChooser : public OpenPathChooser {
public:
    explicit FileDialogOpenPathChooser(QWidget* parent);

    void chooseOpenPath(const QStringList& nameFilters, std::function<void(std::optional<QString>)> done) override;

private:
    QPointer<QWidget> m_parent;
};
