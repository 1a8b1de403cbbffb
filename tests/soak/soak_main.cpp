// The concurrent-writer soak. `varnoly_soak [seconds]` opens a new library, starts a second process
// (this program with --agent) that writes the same file the way the agent server does, runs the
// application's changes against it meanwhile, and then checks that nothing was lost. Exits non-zero
// on any loss. `--agent PATH SECONDS LOG SEED` is the second process.
#include "SoakAgent.h"
#include "SoakChecks.h"
#include "SoakDesktop.h"
#include "SoakRecord.h"

#include "core/store/DictionaryStore.h"
#include "core/support/DescribedError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

// Prints one line per op with its total and each outcome's count, in the map's sorted order.
void printTally(const char* who, const std::map<QString, std::map<Outcome, int>>& tally)
{
    std::printf("  %s:\n", who);
    for (const auto& [op, outcomes] : tally) {
        int total = 0;
        QString parts;
        for (const auto& [outcome, count] : outcomes) {
            total += count;
            parts += QStringLiteral(" %1 %2").arg(outcomeName(outcome)).arg(count);
        }
        // The op name is padded to 16 columns and the total to 6, so the columns line up.
        std::printf("    %-16s %6d tried:%s\n", qPrintable(op), total, qPrintable(parts));
    }
}

// Sums over every op that changes the library (reads and lock holds left out).
void changeTotals(const QList<Attempt>& attempts, int& tried, int& done, int& conflicts, int& busy, int& other)
{
    for (const Attempt& attempt : attempts) {
        // Reads, lock holds and exports change nothing, so they are left out of the counts.
        if (attempt.op == u"read" || attempt.op.startsWith(QStringLiteral("hold-lock")) || attempt.op == u"export")
            continue;
        ++tried;
        switch (attempt.outcome) {
        case Outcome::Done:
            ++done;
            break;
        case Outcome::Conflict:
            ++conflicts;
            break;
        case Outcome::Busy:
            ++busy;
            break;
        // Gone and Refused both land here.
        default:
            ++other;
        }
    }
}

// Returns 2 when setup fails, 1 when any problem is found, and 0 otherwise.
int runSoak(double seconds, quint64 seed)
{
    // The temporary folder is removed on exit unless failures switch that off below.
    QTemporaryDir work;
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot create a work folder\n");
        return 2;
    }
    const QString path = work.filePath(QStringLiteral("library.sqlite"));
    const QString agentLog = work.filePath(QStringLiteral("agent.jsonl"));
    std::printf("soak: %.0f s, seed %llu, library %s\n", seconds, static_cast<unsigned long long>(seed), qPrintable(path));
    std::fflush(stdout);

    QStringList failures;
    SoakRecord desktop(QStringLiteral("desktop"));
    DesktopFigures figures;
    {
        // The store and the agent process exist only in this block; the checks that follow run
        // after both are gone.
        DictionaryStore store(path, true);

        QProcess agent;
        // The agent's output appears in this process's output.
        agent.setProcessChannelMode(QProcess::ForwardedChannels);
        // Starts this same program in agent mode on the same library file, with seed + 1. The
        // desktop uses seed and its reader thread seed + 2.
        agent.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--agent"), path, QString::number(seconds), agentLog, QString::number(seed + 1)});
        if (!agent.waitForStarted()) {
            std::fprintf(stderr, "cannot start the agent process\n");
            return 2;
        }
        // Runs for `seconds` while the agent writes at the same time.
        figures = runDesktop(store, work.path(), seconds, seed, desktop, failures);
        // Waits for the run length plus 60 s; a 60 s soak waits up to 120000 ms. On timeout the
        // agent is killed and the run is counted as failed.
        if (!agent.waitForFinished(int(seconds * 1000) + 60'000)) {
            agent.kill();
            agent.waitForFinished();
            failures.append(QStringLiteral("the agent process did not stop"));
        } else if (agent.exitStatus() != QProcess::NormalExit || agent.exitCode() != 0) {
            failures.append(QStringLiteral("the agent process failed (exit %1)").arg(agent.exitCode()));
        }

        // One more backup once the writes have stopped, checked like the others.
        const QString last = work.filePath(QStringLiteral("backups/final.json"));
        try {
            // Runs after the agent has stopped, so this export sees the library with no writer
            // active.
            const qint64 count = store.exportArchive(last);
            ++figures.backupsTaken;
            if (verifyBackup(last, count, work.filePath(QStringLiteral("scratch")), failures))
                ++figures.backupsVerified;
        } catch (const DescribedError& error) {
            failures.append(QStringLiteral("the final backup failed: ") + error.description());
        }
    }

    QList<Attempt> agentAttempts;
    QList<Change> agentChanges;
    // A missing log is a failure; the checks continue with empty agent lists.
    if (!SoakRecord::load(agentLog, agentAttempts, agentChanges))
        failures.append(QStringLiteral("the agent left no record"));

    for (const Attempt& attempt : desktop.attempts()) {
        // Only this process deletes entries, so a Gone here counts as a failure; for the agent
        // below, only Refused does.
        if (attempt.outcome == Outcome::Refused || attempt.outcome == Outcome::Gone)
            failures.append(QStringLiteral("desktop %1 refused: %2").arg(attempt.op, attempt.message));
    }
    for (const Attempt& attempt : std::as_const(agentAttempts)) {
        // The agent may meet an entry that the desktop has just purged from the trash.
        if (attempt.outcome == Outcome::Refused)
            failures.append(QStringLiteral("agent %1 refused: %2").arg(attempt.op, attempt.message));
    }

    // Both processes' reported changes are checked together against the library file.
    QList<Change> changes = desktop.changes();
    changes += agentChanges;
    const LibraryFigures library = checkLibrary(path, changes, failures);

    SoakRecord agentRecord(QStringLiteral("mcp"));
    std::map<QString, std::map<Outcome, int>> agentTally;
    // The agent's attempts come from its log rather than a SoakRecord, so its tally is built here
    // with the same shape as tally().
    for (const Attempt& attempt : std::as_const(agentAttempts))
        ++agentTally[attempt.op][attempt.outcome];

    std::printf("\nAttempts by operation:\n");
    printTally("desktop (this process, actor \"desktop\")", desktop.tally());
    printTally("agent stand-in (second process, actor \"mcp\")", agentTally);

    int tried = 0, done = 0, conflicts = 0, busy = 0, other = 0;
    changeTotals(desktop.attempts(), tried, done, conflicts, busy, other);
    std::printf("\nDesktop changes: %d tried, %d done, %d conflicts, %d busy, %d other refusals\n", tried, done, conflicts,
                busy, other);
    // Resets the counters before summing the agent's attempts.
    tried = done = conflicts = busy = other = 0;
    changeTotals(agentAttempts, tried, done, conflicts, busy, other);
    std::printf("Agent changes:   %d tried, %d done, %d conflicts, %d busy, %d gone or refused\n", tried, done, conflicts,
                busy, other);
    std::printf("Reported changes checked against the history: %lld (desktop %lld, agent %lld)\n",
                static_cast<long long>(changes.size()), static_cast<long long>(desktop.changes().size()),
                static_cast<long long>(agentChanges.size()));
    std::printf("Reads from a second desktop thread meanwhile: %d (%d busy)\n", figures.concurrentReads,
                figures.concurrentBusy);
    std::printf("Backups taken %d, restored into an empty library and verified %d\n", figures.backupsTaken,
                figures.backupsVerified);
    std::printf("Imported entries %lld; trash emptied %d times, %lld entries purged\n",
                static_cast<long long>(figures.imported), figures.emptyTrashRuns, static_cast<long long>(figures.purged));
    std::printf("Library at the end: %lld entries, %lld history rows (%lld from purging relations), %lld reported entries purged\n",
                static_cast<long long>(library.entries), static_cast<long long>(library.historyRows),
                static_cast<long long>(library.purgeRelationRows), static_cast<long long>(library.purgedEntries));

    if (!failures.isEmpty()) {
        // Keeps the work folder for inspection and prints at most the first 50 problems.
        work.setAutoRemove(false);
        std::printf("\nFAILED: %lld problems (work folder kept: %s)\n", static_cast<long long>(failures.size()),
                    qPrintable(work.path()));
        for (const QString& failure : std::as_const(failures).mid(0, 50))
            std::printf("  %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("\nOK: integrity_check ok, nothing lost, no revision overwritten, every refusal a conflict or busy\n");
    return 0;
}

}

// Exactly five arguments after the program name, starting with --agent, run the second process.
// Otherwise, an optional first argument sets the seconds (default 60), and the seed comes from
// SOAK_SEED or the current time.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 6 && arguments.at(1) == u"--agent")
        return runAgent(arguments.at(2), arguments.at(3).toDouble(), arguments.at(4), arguments.at(5).toULongLong());

    double seconds = 60;
    if (arguments.size() > 1)
        seconds = arguments.at(1).toDouble();
    // Printed at the start, so a run can be repeated with SOAK_SEED.
    quint64 seed = quint64(QDateTime::currentMSecsSinceEpoch());
    if (const QByteArray configured = qgetenv("SOAK_SEED"); !configured.isEmpty())
        seed = configured.toULongLong();
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: varnoly_soak [seconds]\n");
        return 2;
    }
    return runSoak(seconds, seed);
}
