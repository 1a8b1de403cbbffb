#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// Timing, child processes and the result table of the benchmark run.
namespace Harness {

// The median of repeated runs of `body` in milliseconds, after one run to warm caches. Runs at least
// `minimum` times and stops after `maximum` runs or once `budgetMs` has passed.
double medianMs(const std::function<void()>& body, int minimum = 3, int maximum = 15, double budgetMs = 1500);
// Medians of `a` and `b` run alternately (a, b, a, b, ...), so that a change of the machine's load
// during the measurement weighs on both alike.
std::pair<double, double> medianMsInterleaved(const std::function<void()>& a, const std::function<void()>& b,
                                              int minimum = 5, int maximum = 21, double budgetMs = 3000);
// One run in milliseconds.
double onceMs(const std::function<void()>& body);
// The median of `values`; -1 when there are none.
double median(QList<double> values);

// Peak resident memory of this process so far, in MB (VmHWM).
double peakMemoryMB();

// What a child run reports: its time, its peak memory and a count (entries handled).
struct ChildResult {
    double ms = 0;
    double peakMB = 0;
    qint64 count = 0;
    qint64 walBytes = 0;  // the library's WAL file right after the work, when reported
};
// Runs this executable again as `child <arguments>` and reads its report.
ChildResult runChild(const QStringList& arguments);
// Prints the report of a child run.
void reportChild(double ms, qint64 count);

struct Row {
    QString scenario;
    qint64 entries = 0;
    double ours = 0;
    std::optional<double> rawLiteral;
    std::optional<double> rawFastest;
    std::optional<double> peakMB;
    QString rate;  // per-entry rate or throughput, where it fits
};

class Table {
public:
    void add(const Row& row);
    // Prints the table and writes it as tab-separated lines to `path`.
    void finish(const QString& path) const;
    // Writes the rows into `path` in place of the rows there whose scenario starts with `prefix`,
    // keeping the others (a group run on its own updates only its own rows).
    void replaceRows(const QString& path, const QString& prefix) const;

private:
    QStringList lines() const;

    QList<Row> m_rows;
};

}
