#include "core/workspace/SettingsWriter.h"

#include <QHash>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

struct Value {
    QSettings::Format format;
    QByteArray bytes;
    // Tells a value from a later one handed over for the same key while it was written.
    quint64 number;
};

struct Writer {
    std::mutex mutex;
    std::condition_variable written;
    // Per file, per key: the values not yet written.
    QHash<QString, QHash<QString, Value>> pending;
    bool running = false;
    quint64 handedOver = 0;
};

// Shared with the writing thread, so that it may still end its last write while the process exits.
const std::shared_ptr<Writer>& writer()
{
    static const std::shared_ptr<Writer> instance = std::make_shared<Writer>();
    return instance;
}

void writePending(const std::shared_ptr<Writer>& state)
{
    std::unique_lock lock(state->mutex);
    while (!state->pending.isEmpty()) {
        const QHash<QString, QHash<QString, Value>> batch = state->pending;
        lock.unlock();
        for (auto file = batch.cbegin(); file != batch.cend(); ++file) {
            // An object of this thread: its own deferred write would otherwise wait for an event loop
            // this thread does not run. QSettings objects of one file share its values and a lock.
            QSettings settings(file.key(), file->cbegin()->format);
            for (auto value = file->cbegin(); value != file->cend(); ++value)
                settings.setValue(value.key(), value->bytes);
            settings.sync();
        }
        lock.lock();
        for (auto file = batch.cbegin(); file != batch.cend(); ++file) {
            auto& values = state->pending[file.key()];
            for (auto value = file->cbegin(); value != file->cend(); ++value) {
                const auto now = values.constFind(value.key());
                if (now != values.cend() && now->number == value->number)
                    values.remove(value.key());
            }
            if (values.isEmpty())
                state->pending.remove(file.key());
        }
    }
    state->running = false;
    state->written.notify_all();
}

}

void SettingsWriter::write(const QString& file, QSettings::Format format, const QString& key, const QByteArray& value)
{
    const std::shared_ptr<Writer>& state = writer();
    {
        std::lock_guard guard(state->mutex);
        state->pending[file].insert(key, Value{format, value, ++state->handedOver});
        if (state->running)
            return;
        state->running = true;
    }
    try {
        std::thread([state] { writePending(state); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: written here, as QSettings itself would.
        writePending(state);
    }
}

void SettingsWriter::waitUntilWritten()
{
    const std::shared_ptr<Writer>& state = writer();
    std::unique_lock lock(state->mutex);
    state->written.wait(lock, [&] { return !state->running; });
}
