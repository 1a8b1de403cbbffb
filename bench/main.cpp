// The benchmark harness of the library core. Usage:
//   varnoly_bench                      every scenario at the sizes of BENCH_ENTRIES (default 10000,100000)
//   varnoly_bench generate DIR N       only make (or find) the library of N entries
//   varnoly_bench child SCENARIO ...   one streaming scenario in this fresh process (used by the run)
// BENCH_DIR (default build/bench) holds the generated libraries and results.tsv; BENCH_ONLY limits
// the run to groups: reads, writes, backups, notes.
#include "BenchLibrary.h"
#include "Harness.h"
#include "Scenarios.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 2 && args.at(1) == u"child")
        return Scenarios::child(args.mid(2));
    if (args.size() >= 4 && args.at(1) == u"generate") {
        BenchLibrary::prepare(args.at(2), args.at(3).toLongLong());
        return 0;
    }

    const QString folder = QDir(qEnvironmentVariable("BENCH_DIR", QStringLiteral("build/bench"))).absolutePath();
    const QString dataFolder = folder + QStringLiteral("/data");
    const QString workFolder = folder + QStringLiteral("/work");
    QDir().mkpath(workFolder);
    QList<qint64> sizes;
    for (const QString& size : qEnvironmentVariable("BENCH_ENTRIES", QStringLiteral("10000,100000")).split(u',', Qt::SkipEmptyParts))
        sizes.append(size.trimmed().toLongLong());
    const QStringList groups = qEnvironmentVariable("BENCH_ONLY", QStringLiteral("reads,writes,backups,notes")).split(u',');

    QElapsedTimer timer;
    timer.start();
    QList<BenchLibrary> libraries;
    for (qint64 size : sizes)
        libraries.append(BenchLibrary::prepare(dataFolder, size));

    std::printf("%-34s %8s %11s %11s %11s %7s %8s  %s\n", "scenario", "entries", "ours ms", "raw lit ms", "raw fast ms",
                "ratio", "peak MB", "rate");
    Harness::Table table;
    for (const BenchLibrary& library : std::as_const(libraries)) {
        if (groups.contains(u"reads"))
            Scenarios::reads(library, table);
        if (groups.contains(u"writes"))
            Scenarios::writes(library, workFolder, table);
        if (groups.contains(u"backups"))
            Scenarios::backups(library, workFolder, table);
    }
    if (groups.contains(u"notes"))
        Scenarios::notes(workFolder, table);
    table.finish(folder + QStringLiteral("/results.tsv"));
    std::printf("ratio = ours / fastest raw form; raw lit = the literal statements through the C API.\n"
                "Whole run: %.0f s.\n", double(timer.elapsed()) / 1000.0);
    return 0;
}
