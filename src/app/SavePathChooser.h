#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Asks the user where to save a file. The window's implementation is a save panel; tests answer
// directly.
class SavePathChooser {
public:
    virtual ~SavePathChooser() = default;

    // Proposes `proposedName`; `nameFilters` are the file types offered, `defaultSuffix` is added to a
    // name typed without one. Returns at once; `done` later gets the chosen path, or no value when the
    // user cancelled. `done` runs on the main thread.
    virtual void chooseSavePath(const QString& proposedName, const QString& defaultSuffix,
                                const QStringList& nameFilters,
                                std::function<void(std::optional<QString>)> done) = 0;
};
