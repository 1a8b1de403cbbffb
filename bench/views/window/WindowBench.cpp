// The whole window on the generated library. Its start: from constructing the model and the main window
// to the first paint of the index list with rows in it (start-up opens the library in the background,
// reads the statistics, the collections and the first page, and the list lays out and paints its rows).
// Its searches: see WindowSearch.cpp.
// Usage: varnoly_window_bench LIBRARY ENTRIES (offscreen unless QT_QPA_PLATFORM is set). It works on a copy of
// LIBRARY made in BENCH_DIR/work (opening an entry writes to the library) and puts its rows ("window: …")
// into BENCH_DIR/results.tsv, keeping the other rows there.
#include "Harness.h"
#include "WindowRun.h"
#include "WindowSearch.h"

#include "ui/list/EntryListModel.h"
#include "ui/list/EntryListView.h"
#include "ui/list/IndexListView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr double budgetMs = 1000;
constexpr int warmRuns = 7;

// Ends `loop` right after the index list's viewport has painted a frame that shows rows.
class FirstRowsPaint : public QObject {
public:
    FirstRowsPaint(IndexListView* list, QEventLoop& loop) : m_list(list), m_loop(loop)
    {
        m_list->viewport()->installEventFilter(this);
    }

    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_delivering || m_painted || m_list->listModel()->state().rows.isEmpty())
            return false;
        // Paints now, so that the paint itself is part of the time.
        m_delivering = true;
        QCoreApplication::sendEvent(watched, event);
        m_delivering = false;
        m_painted = true;
        m_loop.quit();
        return true;
    }

private:
    IndexListView* m_list;
    QEventLoop& m_loop;
    bool m_delivering = false;
    bool m_painted = false;
};

struct Run {
    double ms = -1;
    qint64 rows = 0;  // rows the list showed
};

// One start of the window on `library`: its time, or -1 when the list never showed rows.
Run startWindow(const QString& library, QSettings& settings)
{
    QElapsedTimer timer;
    timer.start();
    WindowRun window(library, settings);
    if (!window.column)
        return {};
    QEventLoop loop;
    FirstRowsPaint paint(window.column->list(), loop);
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    window.show();
    if (!paint.painted())
        loop.exec();
    Run run;
    if (paint.painted())
        run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.rows = window.column->list()->listModel()->state().rows.size();
    return run;
}

int addStartRows(Harness::Table& table, const QString& library, qint64 entries)
{
    QTemporaryDir settingsFolder;
    QSettings settings(settingsFolder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);

    // The first start pays for what a process does once (fonts, styles, the symbols); the later ones are
    // what a restart of the application costs with the library in the file cache.
    const Run first = startWindow(library, settings);
    QList<double> warm;
    for (int i = 0; i < warmRuns; ++i) {
        const Run run = startWindow(library, settings);
        if (run.ms < 0) {
            std::fprintf(stderr, "the list never showed rows\n");
            return 1;
        }
        warm.append(run.ms);
    }
    Harness::Row firstRow;
    firstRow.scenario = QStringLiteral("window: to first rows, first start");
    firstRow.entries = entries;
    firstRow.ours = first.ms;
    firstRow.rate = QStringLiteral("the process's first window; %1 rows shown").arg(first.rows);
    table.add(firstRow);
    Harness::Row warmRow;
    warmRow.scenario = QStringLiteral("window: to first rows, warm");
    warmRow.entries = entries;
    warmRow.ours = Harness::median(warm);
    warmRow.peakMB = Harness::peakMemoryMB();
    warmRow.rate = QStringLiteral("median of %1, worst %2 ms; budget %3 ms")
                       .arg(warm.size())
                       .arg(worst(warm), 0, 'f', 0)
                       .arg(budgetMs, 0, 'f', 0);
    table.add(warmRow);
    if (warmRow.ours > budgetMs)
        std::printf("The warm start is over its budget of %.0f ms.\n", budgetMs);
    return 0;
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    WatchedApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QStringList args = application.arguments();
    if (args.size() < 3 || !QFile::exists(args.at(1))) {
        std::fprintf(stderr, "usage: varnoly_window_bench LIBRARY ENTRIES (a generated bench library and its size)\n");
        return 2;
    }
    const qint64 entries = args.at(2).toLongLong();
    const QString folder = QDir(qEnvironmentVariable("BENCH_DIR", QStringLiteral("build/bench"))).absolutePath();
    QDir().mkpath(folder + QStringLiteral("/work"));
    std::printf("copying %s for the window...\n", qPrintable(args.at(1)));
    std::fflush(stdout);
    const QString library = copyLibrary(args.at(1), folder + QStringLiteral("/work/window.sqlite"));
    if (library.isEmpty()) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(args.at(1)));
        return 2;
    }
    std::printf("\n%-34s %8s %11s %11s %11s %7s %8s  %s\n", "scenario", "entries", "ours ms", "raw lit ms", "raw fast ms",
                "ratio", "peak MB", "rate");
    // BENCH_WINDOW_PARTS picks the parts: "starts" (the window's start) and "searches" (typing into it).
    const QString parts = qEnvironmentVariable("BENCH_WINDOW_PARTS", QStringLiteral("starts,searches"));
    Harness::Table table;
    int status = 0;
    if (parts.contains(QStringLiteral("starts")))
        status = addStartRows(table, library, entries);
    if (status == 0 && parts.contains(QStringLiteral("searches")))
        addSearchRows(application, table, library, entries);
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(library + suffix);
    table.replaceRows(folder + QStringLiteral("/results.tsv"), QStringLiteral("window: "));
    return status;
}
