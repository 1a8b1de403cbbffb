#pragma once

#include <QDialog>

// A sheet standing in for one that is not built into the window yet: its title and a "关闭" button
// that answers Escape, at the sheet's own size.
class StandInSheet : public QDialog {
    Q_OBJECT

public:
    StandInSheet(const QString& title, QSize size, QWidget* parent = nullptr);
};
