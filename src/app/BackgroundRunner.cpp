/*
 * Keeps the completions of background work in a table keyed by ticket and runs each one on the
 * main thread when its outcome or progress arrives. Delivery removes the entry before calling it,
 * so a ticket completes at most once. Waiting for the pool and shutting down both block until
 * running work ends.
 */
#include "app/BackgroundRunner.h"

#include "core/support/DescribedError.h"

#include <exception>

// Rethrows the exception being handled to sort it by type, so it must be called from inside a
// catch handler.
QString describeCurrentException()
{
    try {
        throw;
    } catch (const DescribedError& error) {
        return error.description();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("发生了未知错误。");
    }
}

BackgroundRunner::BackgroundRunner(QObject* parent) : QObject(parent) {}

BackgroundRunner::~BackgroundRunner()
{
    m_pool.waitForDone();
}

void BackgroundRunner::shutdown()
{
    m_pool.waitForDone();
    std::unordered_map<quint64, Pending> dropped;
    // Swapped into a local so the table is already empty when the dropped completions are
    // destroyed at the end of scope.
    dropped.swap(m_pending);
}

void BackgroundRunner::waitForIdle()
{
    m_pool.waitForDone();
}

void BackgroundRunner::deliver(quint64 ticket, std::any outcome)
{
    const auto found = m_pending.find(ticket);
    if (found == m_pending.end())
        return;
    // Moved out and erased before the call, so the completion may start other work that changes
    // the table, and the same ticket can never complete twice.
    Pending pending = std::move(found->second);
    m_pending.erase(found);
    // If the receiver has been destroyed, the outcome is dropped without a call.
    if (pending.receiver)
        pending.complete(std::move(outcome));
}

void BackgroundRunner::deliverProgress(quint64 ticket, std::any value)
{
    const auto found = m_pending.find(ticket);
    if (found == m_pending.end() || !found->second.receiver || !found->second.progress)
        return;
    // A copy: the handler may start other work, which can rehash the table.
    const std::function<void(std::any)> progress = found->second.progress;
    progress(std::move(value));
}
