#pragma once

#include <QString>

#include <functional>
#include <optional>

class QFileDialog;

// What the open and save panels share.
namespace FileDialogs {

// Where a panel starts: the user's documents folder, else the home folder.
QString startFolder();

// Shows `dialog` window-modal without blocking (it deletes itself when closed) and gives `done`
// exactly one answer, whichever way the dialog ends: the chosen file, or no value.
void open(QFileDialog* dialog, std::function<void(std::optional<QString>)> done);

}
