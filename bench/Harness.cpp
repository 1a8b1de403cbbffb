/*
 * Measures elapsed time, runs scenarios in child copies of this executable and collects the result
 * rows. The parent calls runChild, which relaunches the program as "child" with the given
 * arguments and waits for it. The child does its work and then calls reportChild, which prints a
 * RESULT line with the time, the peak memory read from /proc/self/status and a count; runChild
 * parses that line. Table prints each row as it is added, and later either writes all rows to a
 * file or merges them into an existing one.
 */
#include "Harness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace Harness {

double onceMs(const std::function<void()>& body)
{
    QElapsedTimer timer;
    timer.start();
    body();
    // Nanoseconds are used instead of elapsed() so that runs shorter than a millisecond keep
    // fractional values.
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // An odd count takes the middle value; an even count averages the two middle values. For
    // example, {10,1,3,2} sorts to 1,2,3,10 and gives (2+3)/2 = 2.5.
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

double medianMs(const std::function<void()>& body, int minimum, int maximum, double budgetMs)
{
    // This warm-up run is not recorded.
    body();
    QList<double> times;
    QElapsedTimer total;
    total.start();
    // The budget is counted from after the warm-up. With a 1000 ms body and the defaults (minimum
    // 3, budget 1500 ms), three runs are still made, about 3000 ms in total.
    while (times.size() < maximum && (times.size() < minimum || double(total.elapsed()) < budgetMs))
        times.append(onceMs(body));
    return median(times);
}

std::pair<double, double> medianMsInterleaved(const std::function<void()>& a, const std::function<void()>& b, int minimum,
                                              int maximum, double budgetMs)
{
    a();
    b();
    QList<double> first;
    QList<double> second;
    QElapsedTimer total;
    total.start();
    // Only the first list is tested in the loop condition. Each pass appends to both lists, so
    // they always have the same length.
    while (first.size() < maximum && (first.size() < minimum || double(total.elapsed()) < budgetMs)) {
        first.append(onceMs(a));
        second.append(onceMs(b));
    }
    return {median(first), median(second)};
}

double peakMemoryMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

ChildResult runChild(const QStringList& arguments)
{
    QProcess process;
    // The child's stderr passes straight through, while its stdout is captured for parsing.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("child")} + arguments);
    // The wait has no timeout. A crash or a non-zero exit code ends the whole benchmark with
    // status 3.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed\n", qPrintable(arguments.join(u' ')));
        std::exit(3);
    }
    ChildResult result;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        // Fields that the child did not report keep their zero defaults.
        if (line.startsWith("WAL "))
            result.walBytes = line.mid(4).toLongLong();
        if (!line.startsWith("RESULT "))
            continue;
        // Each space-separated "key=value" field is split on "="; fields that do not split into
        // exactly two parts are skipped.
        for (const QByteArray& field : line.mid(7).split(' ')) {
            const QList<QByteArray> pair = field.split('=');
            if (pair.size() != 2)
                continue;
            if (pair.at(0) == "ms")
                result.ms = pair.at(1).toDouble();
            else if (pair.at(0) == "peak")
                result.peakMB = pair.at(1).toDouble();
            else if (pair.at(0) == "count")
                result.count = pair.at(1).toLongLong();
        }
    }
    return result;
}

void reportChild(double ms, qint64 count)
{
    std::printf("RESULT ms=%.3f peak=%.1f count=%lld\n", ms, peakMemoryMB(), static_cast<long long>(count));
    std::fflush(stdout);
}

namespace {

QString number(std::optional<double> value, int decimals = 2)
{
    return value ? QString::number(*value, 'f', decimals) : QStringLiteral("-");
}

}

void Table::add(const Row& row)
{
    m_rows.append(row);
    // A ratio is given only when a raw time exists and is positive. For example, ours 30 ms
    // against raw 20 ms gives 1.50.
    const std::optional<double> ratio = row.rawFastest && *row.rawFastest > 0 ? std::optional<double>(row.ours / *row.rawFastest) : std::nullopt;
    std::printf("%-34s %8lld %11s %11s %11s %7s %8s  %s\n", qPrintable(row.scenario), static_cast<long long>(row.entries),
                qPrintable(number(row.ours)), qPrintable(number(row.rawLiteral)), qPrintable(number(row.rawFastest)),
                qPrintable(number(ratio)), qPrintable(number(row.peakMB, 1)), qPrintable(row.rate));
    std::fflush(stdout);
}

namespace {

// This column order matches lines(). It differs from the console print, which shows the literal
// raw time before the fastest one.
const char* const header = "scenario\tentries\tours ms\traw ms\tratio\tpeak MB\traw literal ms\trate\n";

}

QStringList Table::lines() const
{
    QStringList lines;
    for (const Row& row : m_rows) {
        const std::optional<double> ratio = row.rawFastest && *row.rawFastest > 0 ? std::optional<double>(row.ours / *row.rawFastest) : std::nullopt;
        // Times get three decimals in the file, while the console shows two.
        const QStringList fields = {row.scenario, QString::number(row.entries), number(row.ours, 3), number(row.rawFastest, 3),
                                    number(ratio), number(row.peakMB, 1), number(row.rawLiteral, 3), row.rate};
        lines.append(fields.join(u'\t'));
    }
    return lines;
}

void Table::finish(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return;
    }
    file.write(header);
    for (const QString& line : lines())
        file.write(line.toUtf8() + '\n');
    std::printf("\nWritten to %s\n", qPrintable(path));
}

void Table::replaceRows(const QString& path, const QString& prefix) const
{
    QStringList kept;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QStringList old = QString::fromUtf8(existing.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < old.size(); ++i) {
            if (!old.at(i).startsWith(prefix))
                kept.append(old.at(i));
        }
        existing.close();
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return;
    }
    file.write(header);
    // Kept rows come first, then the rows of this run.
    for (const QString& line : kept + lines())
        file.write(line.toUtf8() + '\n');
    std::printf("\nWritten to %s\n", qPrintable(path));
}

}
