/*
 * Reveals the library file in the file manager. libraryFile turns a store into a path worth
 * revealing. DesktopFileRevealer asks the FileManager1 service over D-Bus asynchronously and, if
 * that is unavailable or fails, opens the containing folder. finished reports which route was
 * taken.
 */
#include "ui/shell/FileRevealer.h"

#include "core/store/DictionaryStore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

std::optional<QString> FileRevealer::libraryFile(const std::shared_ptr<DictionaryStore>& store)
{
    if (!store)
        return std::nullopt;
    const QString path = store->path();
    // No path, or an in-memory database, has no file to show.
    if (path.isEmpty() || path == QStringLiteral(":memory:"))
        return std::nullopt;
    return QFileInfo(path).absoluteFilePath();
}

DesktopFileRevealer::DesktopFileRevealer(QString service, QObject* parent) : QObject(parent), m_service(std::move(service)) {}

void DesktopFileRevealer::reveal(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the folder is opened at once, and finished(false) is emitted
    // synchronously.
    if (!bus.isConnected()) {
        openFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, passed here as an empty string.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Not activating the service would be quicker to fail, but a file manager that is installed and not
    // running yet is started by the bus: let it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, path] {
        // The watcher is released after the reply is read; the lambda keeps using it until it
        // returns.
        watcher->deleteLater();
        const QDBusPendingReply<> reply = *watcher;
        if (reply.isError()) {
            openFolder(path);
            return;
        }
        // True only when the call returned without error.
        Q_EMIT finished(true);
    });
}

void DesktopFileRevealer::openFolder(const QString& path)
{
    // Opens the parent directory; the file itself is not selected.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    Q_EMIT finished(false);
}
