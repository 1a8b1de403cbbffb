// The index list's benchmark: generated rows at the sizes of BENCH_UI_ROWS (default 1000,100000),
// offscreen. Prints the table and puts its rows ("ui ...") into BENCH_DIR/results.tsv, keeping the
// other rows there. The first size is the baseline of the others.
#include "Harness.h"
#include "ListScenarios.h"

#include <QApplication>
#include <QDir>
#include <QLocale>

#include <cstdio>

namespace {

struct Scenario {
    const char* name;
    // The pointer to a Figures member lets one loop read any scenario's value from every size's
    // Figures.
    double ListScenarios::Figures::*figure;
    const char* goal;
};

// Sets the order of the rows. The goals are only text and are never checked.
const Scenario scenarios[] = {
    {"ui first state", &ListScenarios::Figures::firstState, ""},
    {"ui relayout: append 60", &ListScenarios::Figures::append, "goal <= 16 ms"},
    {"ui relayout: same-ids reload", &ListScenarios::Figures::reload, "goal <= 16 ms"},
    {"ui relayout: selection change", &ListScenarios::Figures::selection, "goal <= 16 ms"},
    {"ui relayout: 1-px width", &ListScenarios::Figures::width, "goal <= 16 ms"},
    {"ui scroll frame median", &ListScenarios::Figures::scrollMedian, ""},
    {"ui scroll frame p95", &ListScenarios::Figures::scrollP95, "goal <= 8 ms, <= 1.3x baseline"},
    {"ui scrollTo far row", &ListScenarios::Figures::scrollToFar, ""},
};

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    QList<qsizetype> sizes;
    // Pieces are split on commas, empty ones are skipped, and each is trimmed. A piece that is not
    // a number becomes 0 rows.
    for (const QString& size : qEnvironmentVariable("BENCH_UI_ROWS", QStringLiteral("1000,100000")).split(u',', Qt::SkipEmptyParts))
        sizes.append(size.trimmed().toLongLong());
    // Exits with status 1 when there is no size to measure.
    if (sizes.isEmpty())
        return 1;

    QList<ListScenarios::Figures> figures;
    // Sizes are measured in the order given, each with its own view and rows.
    for (qsizetype size : std::as_const(sizes)) {
        std::printf("measuring the index list at %lld rows...\n", static_cast<long long>(size));
        // Flushes so the progress line shows before the long measurement.
        std::fflush(stdout);
        figures.append(ListScenarios::measure(size));
    }

    std::printf("\n%-34s %8s %11s %11s %11s %7s %8s  %s\n", "scenario", "rows", "ms", "-", "1,000 ms", "ratio",
                "peak MB", "goal");
    Harness::Table table;
    for (const Scenario& scenario : scenarios) {
        // The baseline is the first size listed, not the smallest.
        const double baseline = figures.first().*scenario.figure;
        for (qsizetype i = 0; i < figures.size(); ++i) {
            Harness::Row row;
            row.scenario = QString::fromUtf8(scenario.name);
            row.entries = figures.at(i).rows;
            row.ours = figures.at(i).*scenario.figure;
            // The first size has no baseline entry. Later sizes carry the first size's figure in
            // the column headed "1,000 ms", whatever that size is.
            if (i > 0)
                row.rawFastest = baseline;
            row.peakMB = figures.at(i).peakMB;
            row.rate = QString::fromUtf8(scenario.goal);
            // The p95 row also names how many steps it was taken from, for example " (2000
            // steps)".
            if (scenario.figure == &ListScenarios::Figures::scrollP95)
                row.rate += QStringLiteral(" (%1 steps)").arg(figures.at(i).scrollSteps);
            table.add(row);
        }
    }
    // The results folder is resolved only after measuring and is created if missing.
    const QString folder = QDir(qEnvironmentVariable("BENCH_DIR", QStringLiteral("build/bench"))).absolutePath();
    QDir().mkpath(folder);
    table.replaceRows(folder + QStringLiteral("/results.tsv"), QStringLiteral("ui "));
    std::printf("ratio = these rows / the first size (%lld rows).\n", static_cast<long long>(sizes.first()));
    return 0;
}
