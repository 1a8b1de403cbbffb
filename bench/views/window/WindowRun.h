#pragma once

#include <QList>
#include <QString>

#include <memory>

class AppModel;
class EntryListView;
class MainWindow;
class QSettings;

// One start of the application's window on a library, as main.cpp makes it: the model, the main window
// with the application's own views, shown at its default size.
struct WindowRun {
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MainWindow> window;
    EntryListView* column = nullptr;

    WindowRun(const QString& library, QSettings& settings);
    // Ends as quitting does: the reading position, then the model's settings; then both go.
    ~WindowRun();
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    void show();
};

double worst(const QList<double>& values);
// Copies the library and its WAL to `target`; empty when the copy failed.
QString copyLibrary(const QString& source, const QString& target);
