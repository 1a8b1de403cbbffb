// The entry editor's benchmark. Usage: varnoly_editor_bench (offscreen unless QT_QPA_PLATFORM is set).
// Puts its rows ("editor: …") into BENCH_DIR/results.tsv (BENCH_DIR defaults to build/bench), keeping the
// other rows there.
#include "EditorScenarios.h"
#include "Harness.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = QDir(qEnvironmentVariable("BENCH_DIR", QStringLiteral("build/bench"))).absolutePath();
    QDir().mkpath(folder);

    std::printf("%-34s %8s %11s %11s %11s %7s %8s  %s\n", "scenario", "entries", "ours ms", "raw lit ms", "raw fast ms",
                "ratio", "peak MB", "rate");
    Harness::Table table;
    EditorScenarios::run(table);
    table.replaceRows(folder + QStringLiteral("/results.tsv"), QStringLiteral("editor: "));
    std::printf("Medians per run; the editor rows have no raw form (see the rate column).\n");
    return 0;
}
