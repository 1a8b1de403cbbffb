#pragma once

#include "AppTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTest>

// Helpers of the window tests: waiting for the list the model shows after a change.
namespace ShellTestSupport {

using AppTestSupport::afterReload;
using AppTestSupport::settled;

[[nodiscard]] inline bool switchSection(AppModel& model, const LibrarySection& section)
{
    if (model.section() == section)
        return AppTestSupport::settle(model);
    return afterReload(model, [&] { model.setSection(section); });
}

[[nodiscard]] inline bool searchFor(AppModel& model, const QString& text)
{
    return afterReload(model, [&] { model.setSearch(text); });
}

// Moves `ids` (each at revision 1) to the trash, as another process would.
inline void trash(DictionaryStore& store, const QStringList& ids)
{
    for (const QString& id : ids)
        store.trash(id, 1, QStringLiteral("mcp"));
}

// The environment of varnoly-desktop started by a test: its library at `library`, its home and its XDG
// settings, data and cache folders below `home` (made here), on the Qt platform `platform`.
inline QProcessEnvironment applicationEnvironment(const QString& library, const QString& home, const QString& platform)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VARNOLY_DATABASE"), library);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("HOME"), home);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = QDir(home).filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(folder);
        environment.insert(QString::fromLatin1(name), folder);
    }
    return environment;
}

// The settings file of an application started with `applicationEnvironment(…, home, …)`.
inline QString applicationSettingsFile(const QString& home)
{
    return QDir(home).filePath(QStringLiteral("xdg_config_home/Varnoly/Varnoly.conf"));
}

// The library file exists and holds entries (the first run has filled it).
inline bool isSeeded(const QString& library)
{
    if (!QFileInfo::exists(library))
        return false;
    TestSupport::OtherConnection reader(library);
    return reader.tryExec(QStringLiteral("SELECT 1 FROM entries LIMIT 1"))
        && reader.scalar(QStringLiteral("SELECT count(*) FROM entries")) > 0;
}

}
