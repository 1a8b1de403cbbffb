#pragma once

#include "TestSupport.h"
#include "app/AppModel.h"

#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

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
        wait(finished);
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

    // Runs the event loop until `flag` is true (fails the test after `timeoutMs`).
    static bool wait(const bool& flag, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!flag && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        return flag;
    }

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

}
