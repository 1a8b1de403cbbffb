#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <any>
#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>

// What background work produced: its value, or the user-facing description of its failure.
template <typename T>
struct Outcome {
    std::optional<T> value;
    QString error;

    bool succeeded() const { return value.has_value(); }
};

// The user-facing description of the exception being handled.
QString describeCurrentException();

// Runs blocking work (store calls, file reading) on a thread pool and hands the outcome back on the
// main thread.
//
// The work runs on a worker thread and must capture values only (a store handle, a query, a path).
// The completion never leaves the main thread: it waits here under a ticket, and runs only while both
// the runner and the receiver given with the work are alive. Destroying the runner waits for the
// running work; completions still pending are dropped.
class BackgroundRunner : public QObject {
    Q_OBJECT

public:
    explicit BackgroundRunner(QObject* parent = nullptr);
    ~BackgroundRunner() override;

    template <typename T>
    void run(QObject* receiver, std::function<T()> work, std::function<void(Outcome<T>)> done)
    {
        runReporting<T, std::nullptr_t>(
            receiver, [work = std::move(work)](const std::function<void(std::nullptr_t)>&) { return work(); }, {},
            std::move(done));
    }

    // Like `run`, and `work` may hand values of its progress to `progress` through the function it is
    // given: each arrives on the main thread, in the order reported and before the outcome, while the
    // runner and the receiver live.
    template <typename T, typename P>
    void runReporting(QObject* receiver, std::function<T(const std::function<void(P)>&)> work,
                      std::function<void(P)> progress, std::function<void(Outcome<T>)> done)
    {
        const quint64 ticket = ++m_lastTicket;
        Pending pending{QPointer<QObject>(receiver),
                        [done = std::move(done)](std::any outcome) { done(std::any_cast<Outcome<T>>(std::move(outcome))); },
                        {}};
        if (progress)
            pending.progress = [progress = std::move(progress)](std::any value) { progress(std::any_cast<P>(std::move(value))); };
        m_pending.emplace(ticket, std::move(pending));
        QPointer<BackgroundRunner> runner(this);
        m_pool.start([runner, ticket, work = std::move(work)] {
            const std::function<void(P)> report = [runner, ticket](P value) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [runner, ticket, value = std::move(value)]() mutable {
                        if (runner)
                            runner->deliverProgress(ticket, std::any(std::move(value)));
                    },
                    Qt::QueuedConnection);
            };
            Outcome<T> outcome;
            try {
                outcome.value.emplace(work(report));
            } catch (...) {
                outcome.error = describeCurrentException();
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [runner, ticket, outcome = std::move(outcome)]() mutable {
                    if (runner)
                        runner->deliver(ticket, std::any(std::move(outcome)));
                },
                Qt::QueuedConnection);
        });
    }

    // Blocks until every running piece of work has finished (their completions stay queued).
    void waitForIdle();
    // Waits for the running work and drops every completion not yet delivered.
    void shutdown();

private:
    struct Pending {
        QPointer<QObject> receiver;
        std::function<void(std::any)> complete;
        std::function<void(std::any)> progress;
    };

    void deliver(quint64 ticket, std::any outcome);
    void deliverProgress(quint64 ticket, std::any value);

    QThreadPool m_pool;
    quint64 m_lastTicket = 0;
    std::unordered_map<quint64, Pending> m_pending;
};
