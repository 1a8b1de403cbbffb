#pragma once

#include "core/store/DictionaryStore.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

namespace TestSupport {

// Keeps tests away from the real home folder and user settings.
void isolate();

// The application's first-run content, read from the source tree (test executables have no seed folder
// beside them). For `DictionaryStore::Options::loadSeed`.
SeedContent seedContent();

// A clock that tests move by hand.
class FakeClock {
public:
    explicit FakeClock(double start = 1'780'000'000.0) : m_now(std::make_shared<double>(start)) {}
    double now() const { return *m_now; }
    void set(double time) { *m_now = time; }
    void advance(double seconds) { *m_now += seconds; }
    Clock clock() const
    {
        auto now = m_now;
        return [now] { return *now; };
    }

private:
    std::shared_ptr<double> m_now;
};

// A temporary folder holding one library file, removed with the object.
class TemporaryLibrary {
public:
    TemporaryLibrary();
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    // Opens a store on the file (not seeded unless asked).
    std::unique_ptr<DictionaryStore> open(bool seed = false) const;
    std::unique_ptr<DictionaryStore> open(bool seed, DictionaryStore::Options options) const;
    std::unique_ptr<DictionaryStore> open(const FakeClock& clock) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// A second, independent connection to a library file: it stands in for the agent server.
class OtherConnection {
public:
    explicit OtherConnection(const QString& path);
    ~OtherConnection();
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    // Runs SQL text (several statements allowed); fails the test on error.
    void exec(const QString& sql);
    // Runs SQL text and reports whether it succeeded.
    bool tryExec(const QString& sql);
    // The first column of the first row: an integer, or a text (empty for NULL). A query that fails
    // or returns no row, and a scalar that is not an integer, fail the running test.
    qint64 scalar(const QString& sql);
    QString text(const QString& sql);
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// Runs `body` in a child process in which `alias`, an empty folder, is a second mount of `folder` (a
// bind mount), as another name for the same folder of the same file system; returns what `body`
// returned. No value when this machine does not let a process mount (the caller then skips); a child
// that crashes answers a text no test expects.
std::optional<QString> inSecondMount(const QString& folder, const QString& alias, const std::function<QString()>& body);

// A valid draft with the given title and a summary.
EntryDraft draft(const QString& title, const QString& summary = QStringLiteral("一句话解释。"));

// Writes `bytes` to the file `name` in `dir` and returns its path; fails the test program when it cannot.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

// Course notes of about 60 KB as people write them: text before any title, then 53 "## " sections of
// three long lines and a code block each (whose "# " comment is no collection title), and in the third
// section the one numbered title "1. **分类**", which makes every heading a category.
QString courseNotes();

}
