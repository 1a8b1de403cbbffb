#pragma once

#include "Harness.h"

#include <QApplication>
#include <QHash>
#include <QString>

// The application, with the longest single event delivery on the main thread while asked to watch:
// what was running when the window stopped answering.
class WatchedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override;

    void watch(bool on);
    double longestMs() const { return m_longestMs; }
    const QString& longestEvent() const { return m_longestEvent; }
    // What the main thread delivered since the last call: the three event kinds that took longest in
    // all, with their numbers and times, and the time they took together; then starts afresh.
    QString takeDelivered();

private:
    int m_depth = 0;
    bool m_watching = false;
    double m_longestMs = 0;
    QString m_longestEvent;
    struct Delivered {
        int count = 0;
        double ms = 0;
    };
    QHash<QString, Delivered> m_delivered;
};

// Types searches into the search field of the real window on `library` (a copy it may write to) and
// adds the rows "window: search …" to `table`: the time from the end of the model's search pause to
// the list showing the new rows and the new count, and the longest main-thread stall.
void addSearchRows(WatchedApplication& application, Harness::Table& table, const QString& library, qint64 entries);
