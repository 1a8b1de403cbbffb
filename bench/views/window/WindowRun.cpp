/*
 * Builds one start of the application window on a library for the benchmarks and takes it down as
 * quitting does. Also gives two helpers: the largest of a list of timings, and a copy of a library
 * file with its log.
 */
#include "WindowRun.h"

#include "app/AppModel.h"
#include "core/store/DictionaryStore.h"
#include "ui/list/EntryListView.h"
#include "ui/shell/MainWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <algorithm>

WindowRun::WindowRun(const QString& library, QSettings& settings)
{
    AppModel::Environment environment;
    // The second argument is false here, where the model's default environment passes true with
    // seeding on.
    environment.openStore = [library] { return std::make_shared<DictionaryStore>(library, false); };
    environment.settings = &settings;
    // Always active, so the model's polling is never held back during a benchmark.
    environment.isApplicationActive = [] { return true; };
    model = std::make_unique<AppModel>(std::move(environment));
    window = std::make_unique<MainWindow>(*model);
    window->resize(MainWindow::defaultSize);
    // Null when the index pane is not an EntryListView; callers check `column` before they use it.
    column = qobject_cast<EntryListView*>(window->pane(MainWindow::Pane::Index));
}

WindowRun::~WindowRun()
{
    window->flushViewState();
    model->prepareForQuit();
    // The window goes before the model because it was built on a reference to `*model`.
    window.reset();
    model.reset();
    QCoreApplication::processEvents();
}

void WindowRun::show()
{
    window->show();
}

double worst(const QList<double>& values)
{
    // -1 stands for "no samples", like the -1 of a timing that was never reached.
    return values.isEmpty() ? -1 : *std::max_element(values.begin(), values.end());
}

QString copyLibrary(const QString& source, const QString& target)
{
    // Removes any old target and its -wal and -shm files first, because QFile::copy does not
    // overwrite. This also keeps a stale log from being paired with the new file.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(target + suffix);
    if (!QFile::copy(source, target))
        return {};
    // A WAL of the source holds committed pages too.
    if (QFile::exists(source + QStringLiteral("-wal")))
        QFile::copy(source + QStringLiteral("-wal"), target + QStringLiteral("-wal"));
    return target;
}
