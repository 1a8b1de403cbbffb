#pragma once

#include "TestSupport.h"
#include "app/AppModel.h"
#include "core/workspace/SettingsWriter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace AppTestSupport {

// A model over a temporary library, with its own settings file, a hand-moved clock, an "is active"
// switch and short timings.
class ModelFixture {
public:
    explicit ModelFixture(bool seed = false)
        : m_settings(m_settingsDir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)
    {
        m_active = std::make_shared<bool>(true);
        const QString path = m_library.path();
        m_environment.openStore = [path, seed, clock = m_clock.clock()] {
            DictionaryStore::Options options;
            options.clock = clock;
            options.loadSeed = TestSupport::seedContent;
            return std::make_shared<DictionaryStore>(path, seed, options);
        };
        m_environment.settings = &m_settings;
        m_environment.isApplicationActive = [active = m_active] { return *active; };
        m_environment.clock = m_clock.clock();
        m_environment.searchDebounceMs = 40;
        m_environment.collectionSearchDebounceMs = 40;
        m_environment.toastMs = 300;
        m_environment.pollIntervalMs = 50;
    }

    AppModel::Environment& environment() { return m_environment; }
    TestSupport::FakeClock& clock() { return m_clock; }
    const TestSupport::TemporaryLibrary& library() const { return m_library; }
    QSettings& settings() { return m_settings; }
    // The settings once every record handed to the settings writer is in them.
    QSettings& writtenSettings()
    {
        SettingsWriter::waitUntilWritten();
        return m_settings;
    }
    void setActive(bool active) { *m_active = active; }

    // Makes the model (once) and, unless told otherwise, waits for its start-up to finish.
    AppModel& model()
    {
        if (!m_model)
            m_model = std::make_unique<AppModel>(m_environment);
        return *m_model;
    }
    AppModel& start()
    {
        AppModel& m = model();
        bool finished = false;
        m.bootstrap([&finished] { finished = true; });
        if (!wait(finished))
            QTest::qFail("the model's start-up did not finish", __FILE__, __LINE__);
        return m;
    }
    void destroyModel() { m_model.reset(); }

    // A store of its own on the same file, for arranging data (it is another connection, so the model
    // sees its commits as outside changes).
    DictionaryStore& direct()
    {
        if (!m_direct) {
            DictionaryStore::Options options;
            options.clock = m_clock.clock();
            m_direct = std::make_unique<DictionaryStore>(m_library.path(), false, options);
        }
        return *m_direct;
    }

    // Runs the event loop until `condition` holds (false after `timeoutMs`).
    [[nodiscard]] static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        return condition();
    }

    // Runs the event loop until `flag` is true (false after `timeoutMs`).
    [[nodiscard]] static bool wait(const bool& flag, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!flag && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        return flag;
    }

    // The reading-workspace record saved for the open library (the default state when none).
    ReadingWorkspaceState savedState()
    {
        ReadingWorkspacePreferences preferences(&m_settings, direct().libraryIdentifier());
        return preferences.load();
    }
    // Writes a reading-workspace record for the library, as an earlier run would have left it.
    void saveState(const ReadingWorkspaceState& state)
    {
        ReadingWorkspacePreferences preferences(&m_settings, direct().libraryIdentifier());
        preferences.save(state);
    }
    QString settingsKey() { return QStringLiteral("reading-workspace-v1.") + direct().libraryIdentifier(); }

private:
    TestSupport::TemporaryLibrary m_library;
    QTemporaryDir m_settingsDir;
    QSettings m_settings;
    TestSupport::FakeClock m_clock;
    std::shared_ptr<bool> m_active;
    AppModel::Environment m_environment;
    std::unique_ptr<DictionaryStore> m_direct;
    std::unique_ptr<AppModel> m_model;
};


// Records what a Boolean completion reported.
struct Completion {
    bool called = false;
    bool succeeded = false;
    std::function<void(bool)> callback()
    {
        return [this](bool result) {
            called = true;
            succeeded = result;
        };
    }
};

// Runs one asynchronous call of the model and waits for its completion.
[[nodiscard]] inline bool await(const std::function<void(std::function<void()>)>& call, int timeoutMs = 10000)
{
    bool finished = false;
    call([&finished] { finished = true; });
    return ModelFixture::wait(finished, timeoutMs);
}

// Loads the rows from `offset` and waits for them.
[[nodiscard]] inline bool loadFrom(AppModel& model, qint64 offset)
{
    return await([&](std::function<void()> done) { model.loadFrom(offset, done); });
}

// Adds the next page and waits for it.
[[nodiscard]] inline bool loadMore(AppModel& model)
{
    return await([&](std::function<void()> done) { model.loadMore(done); });
}

// Adds `count` entries with the ids prefix + "000"... and titles "词" + prefix + "000"..., in one import,
// so that their list order (by title) is their number order. Returns their ids in that order.
inline QStringList addEntries(DictionaryStore& store, int count, const QString& prefix = QStringLiteral("e"),
                              const std::optional<QString>& collectionTitle = {},
                              const std::optional<QString>& collectionSubtitle = {})
{
    ImportBatch batch;
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 3, 10, QChar(u'0'));
        EntryDraft draft = TestSupport::draft(QStringLiteral("词") + prefix + number);
        draft.id = prefix + number;
        ids.append(*draft.id);
        batch.entries.append(draft);
    }
    batch.collectionTitle = collectionTitle;
    batch.collectionSubtitle = collectionSubtitle;
    store.importBatch(batch, QStringLiteral("mcp"));
    return ids;
}

// The ids of the rows the model has loaded, in list order.
inline QStringList loadedIDs(const AppModel& model)
{
    QStringList ids;
    for (const EntrySummary& row : model.entries())
        ids.append(row.id);
    return ids;
}

// Counts the list loads the model starts: every change of `isLoading` from false to true.
class LoadCounter {
public:
    explicit LoadCounter(AppModel& model)
    {
        m_connection = QObject::connect(&model, &AppModel::isLoadingChanged, [this, &model] {
            if (model.isLoading())
                ++m_count;
        });
    }
    ~LoadCounter() { QObject::disconnect(m_connection); }
    int count() const { return m_count; }
    void reset() { m_count = 0; }

private:
    QMetaObject::Connection m_connection;
    int m_count = 0;
};

// The texts the model shows as toasts, in order, from now on. A toast of the fixture is gone again
// after 300 ms, sooner than a busy machine may come back to look: tests wait for a toast here.
class ToastLog {
public:
    explicit ToastLog(AppModel& model)
    {
        m_connection = QObject::connect(&model, &AppModel::toastChanged, [this, &model] {
            if (model.toast())
                m_texts.append(*model.toast());
        });
    }
    ~ToastLog() { QObject::disconnect(m_connection); }
    const QStringList& texts() const { return m_texts; }

private:
    QMetaObject::Connection m_connection;
    QStringList m_texts;
};

// The order in which things happen, for tests of waits that do not depend on the machine's speed. Timers
// of one thread end in the order of their deadlines however busy the machine is: a precise wait that a
// change starts ends after a wait of the same time that the test started (`startWait`) just before the
// change. The test's wait appends its label to `events()` when it ends, beside what the test appends
// itself; connections that append take this object as their context.
class EventOrder : public QObject {
public:
    EventOrder(int waitMs, QString waitLabel)
    {
        m_wait.setSingleShot(true);
        m_wait.setTimerType(Qt::PreciseTimer);
        m_wait.setInterval(waitMs);
        QObject::connect(&m_wait, &QTimer::timeout, this, [this, label = std::move(waitLabel)] { append(label); });
    }
    void startWait() { m_wait.start(); }
    void append(const QString& event) { m_events.append(event); }
    const QStringList& events() const { return m_events; }

private:
    QTimer m_wait;
    QStringList m_events;
};

// Runs the event loop for `ms` milliseconds; used only to give something the chance to happen that
// must not happen.
inline void idle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

// No list load and no change runs, and the selected entry is loaded (unless the list is empty).
inline bool settled(const AppModel& model)
{
    if (model.isLoading() || model.isSaving())
        return false;
    if (model.entries().isEmpty())
        return true;
    return model.selectedEntry() && model.selectedID() == model.selectedEntry()->id;
}

// Waits until the model has settled.
[[nodiscard]] inline bool settle(AppModel& model)
{
    return ModelFixture::waitUntil([&] { return settled(model); });
}

// Waits until the model has settled on `id`: it is selected with its detail, and nothing runs.
[[nodiscard]] inline bool settledOn(AppModel& model, const QString& id)
{
    return ModelFixture::waitUntil([&] {
        return !model.isLoading() && !model.isSaving() && model.selectedID() == id && model.selectedEntry()
               && model.selectedEntry()->id == id;
    });
}

// Runs `change` (which must start a list load, at once or after the debounce) and waits until that
// load has been applied and the model has settled.
[[nodiscard]] inline bool afterReload(AppModel& model, const std::function<void()>& change)
{
    // A load still running from an earlier change ends first: a load that starts while another runs
    // leaves `isLoading` set and would not be counted.
    if (!settle(model))
        return false;
    LoadCounter loads(model);
    change();
    return ModelFixture::waitUntil([&] { return loads.count() > 0 && settled(model); });
}

}
