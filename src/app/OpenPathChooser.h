#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Asks the user for one existing file to open. The window's implementation is an open panel; tests
// answer directly.
class OpenPathChooser {
public:
    virtual ~OpenPathChooser() = default;

    // `nameFilters` are the file types offered ("JSON 文件 (*.json)"), the first one selected. Returns at
    // once; `done` later gets the chosen path, or no value when the user cancelled. `done` runs on the
    // main thread.
    virtual void chooseOpenPath(const QStringList& nameFilters, std::function<void(std::optional<QString>)> done) = 0;
};
