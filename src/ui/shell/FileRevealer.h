#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class DictionaryStore;

// Shows a file in the desktop's file manager.
class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    // `path` is absolute. Returns at once; the file manager opens on its own time.
    virtual void reveal(const QString& path) = 0;

    // The absolute path of the open library file to reveal; nothing while no library is open, for an
    // empty path and for an in-memory library (":memory:").
    static std::optional<QString> libraryFile(const std::shared_ptr<DictionaryStore>& store);
};

// Asks the file manager over D-Bus (org.freedesktop.FileManager1.ShowItems) to open the file's folder
// with the file selected, without waiting for the answer. When there is no session bus, no such service
// or the call fails, it opens the folder itself through QDesktopServices.
class DesktopFileRevealer : public QObject, public FileRevealer {
    Q_OBJECT

public:
    static constexpr const char* fileManagerService = "org.freedesktop.FileManager1";

    // `service` is the D-Bus name asked; tests give one that does not exist.
    explicit DesktopFileRevealer(QString service = QString::fromLatin1(fileManagerService), QObject* parent = nullptr);

    void reveal(const QString& path) override;

Q_SIGNALS:
    // The file manager was asked (`shown` true) or the folder was opened instead (false).
    void finished(bool shown);

private:
    void openFolder(const QString& path);

    QString m_service;
};
