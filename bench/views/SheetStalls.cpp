// How long the import sheet keeps the main thread from answering, with 10 MB of notes: a heartbeat
// timer fires every 10 ms, and the longest gap between two beats is the longest stall the user sees.
//   varnoly_sheets_bench [folder]     folder for the note files (default BENCH_DIR or build/bench)
// Prints one row per scenario and puts them ("sheets: …", the longest stall in the time column) into
// <folder>/results.tsv, keeping the other rows there.
#include "Harness.h"
#include "LibraryGenerator.h"

#include "app/AppModel.h"
#include "app/OpenPathChooser.h"
#include "core/model/ImportBatch.h"
#include "core/model/LibraryJSON.h"
#include "ui/tools/ImportEditor.h"
#include "ui/tools/ImportView.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// A stall longer than this gets " (over)" added to its rate text. For example, a longest gap of
// 250 ms ends with "budget 200 ms (over)". The value only marks the row and never stops the run.
constexpr double budgetMs = 200;
// This is the target size of both the Markdown notes and the one-line JSON; oneLineJson can go
// past it by part of a batch.
constexpr qint64 noteBytes = 10'000'000;

// Answers the open panel at once with one file.
class FixedChooser : public OpenPathChooser {
public:
    explicit FixedChooser(QString path) : m_path(std::move(path)) {}
    // Calls `done` at once, inside chooseOpenPath itself, and ignores the filters. Reading the
    // file therefore starts within the sheet's chooseFile call.
    void chooseOpenPath(const QStringList&, std::function<void(std::optional<QString>)> done) override { done(m_path); }

private:
    QString m_path;
};

// Beats every 10 ms and keeps the longest gap, with the step that was running when it happened.
class Heartbeat {
public:
    // The clock starts at zero together with m_last, so the first gap runs from construction.
    // Beats only arrive while the event loop spins, so any blocking work on this thread shows up
    // as one long gap. The precise timer keeps ordinary gaps near 10 ms.
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }

    void setStep(const char* step)
    {
        // Beats before renaming, so the gap open right now is charged to the step that caused it.
        // For example, a 300 ms block in "paste" followed by setStep("show the text") is recorded
        // under "paste", not under the next step.
        beat();
        m_step = step;
    }
    double longestMs() const { return m_longest; }
    const char* longestStep() const { return m_longestStep; }

private:
    void beat()
    {
        const double now = double(m_clock.nsecsElapsed()) / 1e6;
        // Only a strictly longer gap replaces the record, so on a tie the earlier step keeps it.
        if (now - m_last > m_longest) {
            m_longest = now - m_last;
            m_longestStep = m_step;
        }
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
    // Step names are string literals, so keeping the pointer is enough. "" is the step before the
    // first setStep and after the last one.
    const char* m_step = "";
    const char* m_longestStep = "";
};

// Each round waits up to 5 ms for events instead of spinning. After the 120 s timeout it returns
// the condition's current value rather than failing.
bool runUntil(const std::function<bool()>& condition, int timeoutMs = 120'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return condition();
}

// Ends the program through qFatal if the file cannot be opened or not every byte was written. It
// returns the path, so the call can be used as a value.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A note batch of about `bytes` bytes as JSON on one line.
QByteArray oneLineJson(qint64 bytes)
{
    ImportBatch batch;
    batch.collectionTitle = QStringLiteral("一行 JSON");
    qint64 size = 0;
    qint64 next = 0;
    // The size is checked only between batches of 1000, so the result can exceed `bytes` by up to
    // 999 entries. Each draft adds its own JSON size plus one byte, which is an estimate; the
    // returned text is the whole batch serialized. The seed moves with `next`, so each batch is
    // different.
    while (size < bytes) {
        const QList<EntryDraft> drafts = LibraryGenerator::drafts(1000, 0x5EE7 + next);
        for (EntryDraft draft : drafts) {
            // The running number makes every title unique across batches; for example, the 1001st
            // draft ends in "·1000".
            draft.title += QStringLiteral("·") + QString::number(next++);
            size += LibraryJSON::bytes(draft.toJson()).size() + 1;
            batch.entries.append(draft);
        }
    }
    return LibraryJSON::bytes(batch.toJson());
}

struct Result {
    QString scenario;
    double totalMs = 0;
    double stallMs = 0;
    QString step;
    qint64 entries = 0;
};

struct Model {
    // Members are destroyed in reverse order, so the AppModel and its environment go before the
    // temporary folder that holds the SQLite file.
    QTemporaryDir folder;
    AppModel::Environment environment;
    std::unique_ptr<AppModel> model;

    Model()
    {
        const QString path = folder.filePath(QStringLiteral("library.sqlite"));
        environment.openStore = [path] { return std::make_shared<DictionaryStore>(path, false); };
        environment.isApplicationActive = [] { return true; };
        model = std::make_unique<AppModel>(environment);
        bool started = false;
        model->bootstrap([&started] { started = true; });
        // Blocks until bootstrap reports that it is done, so every scenario starts on a started
        // model.
        runUntil([&started] { return started; });
    }
};

// Shows the sheet, lets `fill` put the notes into it (naming its step), previews them, and reports
// the longest stall of the whole way.
Result measure(const QString& scenario, const QString& clipboard, const QString& chosenFile,
               const std::function<void(ImportView&, Heartbeat&)>& fill)
{
    // Each scenario gets a fresh model and library file, so earlier scenarios leave nothing
    // behind.
    Model model;
    FixedChooser chooser(chosenFile);
    // The clipboard is set before timing starts, so paste reads the prepared text without counting
    // the setup.
    QGuiApplication::clipboard()->setText(clipboard);
    QElapsedTimer total;
    Heartbeat heartbeat;
    // The total timer and the heartbeat both start before the sheet is constructed, so its
    // construction counts in both figures.
    total.start();
    heartbeat.setStep("show the sheet");
    ImportView sheet(*model.model, chooser);
    sheet.show();
    runUntil([&] { return sheet.isVisible(); });
    fill(sheet, heartbeat);
    // Waits for both the parse and the editor's fill to finish, so their stalls stay under the
    // step name that fill gave.
    runUntil([&] { return !sheet.isParsing() && !sheet.editor()->isFilling(); });
    heartbeat.setStep("show the text");
    // One pass lets the filled text lay out and paint under its own step.
    QCoreApplication::processEvents();
    heartbeat.setStep("preview");
    sheet.preview();
    runUntil([&] { return !sheet.isParsing(); });
    heartbeat.setStep("show the preview");
    QCoreApplication::processEvents();
    // Closes the final gap under "show the preview"; without it, a stall in that last pass would
    // never be measured.
    heartbeat.setStep("");
    return {scenario, double(total.nsecsElapsed()) / 1e6, heartbeat.longestMs(), QString::fromLatin1(heartbeat.longestStep()),
            sheet.count()};
}

Result chooseFile(const QString& scenario, const QString& path)
{
    // The clipboard is left empty; the notes come only through the chooser's path.
    return measure(scenario, QString(), path, [](ImportView& sheet, Heartbeat& heartbeat) {
        heartbeat.setStep("choose, read and fill in");
        sheet.chooseFile();
    });
}

// Pastes `text` as the user would.
Result paste(const QString& scenario, const QString& text)
{
    // No file path is given because pasting never opens the panel.
    return measure(scenario, text, QString(), [](ImportView& sheet, Heartbeat& heartbeat) {
        heartbeat.setStep("paste");
        sheet.editor()->setFocus();
        sheet.editor()->paste();
    });
}
}

int main(int argc, char** argv)
{
    // Runs on the offscreen platform unless the caller chose one, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    // The folder comes from the first argument, else from BENCH_DIR, else from build/bench. It is
    // made absolute.
    const QString folder = QDir(args.size() > 1 ? args.at(1) : qEnvironmentVariable("BENCH_DIR", QStringLiteral("build/bench")))
                               .absolutePath();
    QDir().mkpath(folder + QStringLiteral("/work"));

    // The same Markdown text is written to a file for the chooser scenario and pasted as-is. Both
    // Markdown scenarios therefore see identical notes. The JSON stays in memory because it is
    // only pasted.
    const QString notes = LibraryGenerator::markdownNotes(noteBytes, 0x40735);
    const QString markdown = writeFile(folder + QStringLiteral("/work/sheet-notes.md"), notes.toUtf8());
    const QString json = QString::fromUtf8(oneLineJson(noteBytes));

    QList<Result> results;
    results.append(chooseFile(QStringLiteral("choose + preview 10 MB Markdown"), markdown));
    results.append(paste(QStringLiteral("paste + preview 10 MB Markdown"), notes));
    results.append(paste(QStringLiteral("paste + preview 10 MB one-line JSON"), json));

    std::printf("%-34s %8s %11s %11s %11s %7s %8s  %s\n", "scenario", "entries", "stall ms", "raw lit ms", "raw fast ms",
                "ratio", "peak MB", "rate");
    Harness::Table table;
    for (const Result& result : std::as_const(results)) {
        const QString rate = QStringLiteral("%1 entries; longest stall during %2; total %3 ms; budget %4 ms%5")
                                 .arg(result.entries)
                                 .arg(result.step)
                                 .arg(result.totalMs, 0, 'f', 0)
                                 .arg(budgetMs, 0, 'f', 0)
                                 .arg(result.stallMs > budgetMs ? QStringLiteral(" (over)") : QString());
        // The entries column is 0 and the time column holds the longest stall. The entry count,
        // step and total time travel in the rate text instead.
        table.add({QStringLiteral("sheets: ") + result.scenario, 0, result.stallMs, {}, {}, {}, rate});
    }
    table.replaceRows(folder + QStringLiteral("/results.tsv"), QStringLiteral("sheets: "));
    return 0;
}
