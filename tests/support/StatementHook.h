#pragma once

// Runs an action at the moment a connection of this process starts a given statement, so that a test
// can commit through another connection between two statements of one store call.
//
// `install()` registers a trace on every connection opened afterwards (call it before opening the
// library). One hook is armed at a time; it fires once, on the thread that runs the statement, and
// statements run by its own action never fire it.

#include <QByteArray>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <utility>

namespace TestSupport {

class StatementHook {
public:
    static void install()
    {
        static std::once_flag once;
        std::call_once(once, [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&traceConnection)); });
    }

    // Arms the hook: the next statement whose text begins with `prefix` runs `action` before it reads.
    StatementHook(QByteArray prefix, std::function<void()> action)
        : StatementHook(std::move(prefix), [action = std::move(action)](sqlite3_stmt*) { action(); })
    {
    }
    // The action is given the statement (and through it its connection, e.g. to interrupt it).
    StatementHook(QByteArray prefix, std::function<void(sqlite3_stmt*)> action)
        : m_state(std::make_shared<State>(std::move(prefix), std::move(action)))
    {
        install();
        current().store(m_state);
    }
    ~StatementHook() { current().store(nullptr); }
    StatementHook(const StatementHook&) = delete;
    StatementHook& operator=(const StatementHook&) = delete;

    bool fired() const { return m_state->fired.load(); }

private:
    // Shared with a statement that is looking at the hook on another thread while the test disarms it
    // (background work such as the search warm-up runs statements at any time).
    struct State {
        State(QByteArray p, std::function<void(sqlite3_stmt*)> a) : prefix(std::move(p)), action(std::move(a)) {}
        QByteArray prefix;
        std::function<void(sqlite3_stmt*)> action;
        std::atomic<bool> fired{false};
    };

    static std::atomic<std::shared_ptr<State>>& current()
    {
        static std::atomic<std::shared_ptr<State>> hook;
        return hook;
    }

    static int traceConnection(sqlite3* db, char**, const sqlite3_api_routines*)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &onStatement, nullptr);
        return SQLITE_OK;
    }

    static int onStatement(unsigned, void*, void* statement, void*)
    {
        const std::shared_ptr<State> hook = current().load();
        if (!hook || hook->fired.load())
            return 0;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (!sql || !QByteArray(sql).startsWith(hook->prefix))
            return 0;
        if (hook->fired.exchange(true))
            return 0;
        hook->action(static_cast<sqlite3_stmt*>(statement));
        return 0;
    }

    std::shared_ptr<State> m_state;
};

// Holds the store's worker at a hooked statement (`StatementHook(prefix, [&gate] { gate.wait(); })`)
// until opened, at the latest when it goes.
struct Gate {
    std::binary_semaphore closed{0};
    bool opened = false;
    void wait() { closed.acquire(); }
    void open()
    {
        if (!std::exchange(opened, true))
            closed.release();
    }
    ~Gate() { open(); }
};

}
