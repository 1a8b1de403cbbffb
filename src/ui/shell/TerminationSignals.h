#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal on the main thread, so that `kill` and Ctrl+C end the
// application through its ordinary quit path (views save their state, the settings are written).
//
// The signal handler only writes one byte to a pipe (all that is safe inside a handler); the main
// loop reads it and emits `received`. One instance at a time; the previous handlers come back when it
// is destroyed.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up (the signals then keep their defaults).
    bool isInstalled() const { return m_installed; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};
