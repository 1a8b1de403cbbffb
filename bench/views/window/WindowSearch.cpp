// Searching in the window as the user does: the search text arrives in the column's search field as an
// input method commits it, the model waits for its pause, and the clock stops when the index list has
// painted the first page of the new result and the count line has painted the new count (both checked
// against the store's own answer, read beforehand on a connection of its own). Meanwhile a heartbeat
// timer beats every millisecond; the longest gap between two beats, from the keystroke until the
// window is quiet again (the first row's entry shown in the reading pane), is the longest stall.
#include "WindowSearch.h"

#include "WindowRun.h"

#include "app/AppModel.h"
#include "core/store/DictionaryStore.h"
#include "ui/common/SearchField.h"
#include "ui/common/SymbolButton.h"
#include "ui/list/EntryListModel.h"
#include "ui/list/EntryListView.h"
#include "ui/list/IndexListView.h"
#include "ui/shell/MainWindow.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Each run starts a fresh window and times every search once, so each series median is over seven
// samples.
constexpr int runs = 7;
// The model's pause after the last keystroke (its default); its timer is recognised by this interval.
constexpr int pauseMs = 160;
// How long the window is left alone after the first rows of a start before the first search is typed:
// a user needs at least this long to reach the search field.
constexpr int reachFieldMs = 500;
// The goals, in milliseconds, are only printed in the rows; nothing here fails when a goal is
// missed.
constexpr double goalMs = 100;
// The first search after a start gets a looser goal than the later ones.
constexpr double firstGoalMs = 150;
constexpr double stallGoalMs = 16;

struct Search {
    const char* name;
    QString text;
};

// The store's own answer for one search: the ids of the first page, the count line's text and the
// number of hits.
struct Expected {
    QStringList ids;
    QString count;
    qint64 total = 0;
};

// A stamp of -1 means it was never reached; `stallMs` is the longest heartbeat gap in the search.
struct Sample {
    double rowsMs = -1;
    double countMs = -1;
    double stallMs = 0;
    QString stallEvent;

    // The result counts as shown only once both the rows and the count are painted, so the later
    // of the two stamps is the time.
    double shownMs() const { return std::max(rowsMs, countMs); }
};

// Converts nanoseconds to fractional milliseconds, e.g. 1,234,567 ns gives 1.234567 ms.
double elapsedMs(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// Runs the event loop until `done` holds or `timeoutMs` passed; whether it holds.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60'000)
{
    // A condition that already holds returns at once, without a pass of the event loop.
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    // Polls every 2 ms. The loop ends either when the condition holds or when the single-shot
    // timeout fires; the final `done()` tells which one it was.
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start();
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

void runEventsFor(int ms)
{
    QEventLoop loop;
    // A precise timer, because a coarse one may fire early and cut the wait short.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The list is read and the selected entry shown (or nothing to show): what a search ends with.
bool listSettled(const AppModel& model)
{
    // The list is not settled while a load runs. An empty list is settled only with nothing
    // selected. A non-empty one is settled once the selected entry is read and matches the
    // selected id.
    if (model.isLoading())
        return false;
    if (model.entries().isEmpty())
        return !model.selectedID();
    return model.selectedID() && model.selectedEntry() && model.selectedEntry()->id == *model.selectedID();
}

void settle(const AppModel& model, int quietMs = 300)
{
    // After the list settles, events keep running for `quietMs` more, so the paints and timers
    // that the settled state causes are delivered before the next step.
    waitUntil([&] { return listSettled(model); });
    runEventsFor(quietMs);
}

// Stamps the end of the model's pause, the first paint of the list showing the expected rows and the
// first paint of the count line showing the expected count.
class SearchClock : public QObject {
public:
    // The clock starts here, and every stamp is in ms since then. Samples are differences of
    // stamps, so this origin cancels out.
    explicit SearchClock(EntryListView* column) : m_column(column) { m_clock.start(); }

    void arm(const Expected& expected)
    {
        // Arming resets all three stamps to -1 ("not yet seen") for the next search.
        m_expected = expected;
        m_pauseEnd = m_rows = m_count = -1;
        m_armed = true;
    }
    bool done() const { return m_rows >= 0 && m_count >= 0; }
    Sample sample() const
    {
        Sample sample;
        // Both durations count from the end of the pause, e.g. pause end at 1200.0 and rows at
        // 1235.5 give rowsMs 35.5. Without a reached stamp the result is meaningless, which is why
        // `search` overwrites it when nothing was shown.
        sample.rowsMs = m_rows - m_pauseEnd;
        sample.countMs = m_count - m_pauseEnd;
        return sample;
    }
    void disarm() { m_armed = false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter is installed on the application, so it sees events to every object; while
        // disarmed it lets all of them through.
        if (!m_armed)
            return false;
        // The end of the pause is taken to be the first timer event delivered to a single-shot
        // QTimer whose interval is `pauseMs`.
        if (event->type() == QEvent::Timer && m_pauseEnd < 0) {
            const auto* timer = qobject_cast<QTimer*>(watched);
            if (timer && timer->interval() == pauseMs && timer->isSingleShot())
                m_pauseEnd = elapsedMs(m_clock);
            // Timer events are only stamped and are always passed on.
            return false;
        }
        // Paints before the end of the pause are ignored. `m_delivering` keeps the paint sent from
        // below from being handled here a second time.
        if (event->type() != QEvent::Paint || m_pauseEnd < 0 || m_delivering)
            return false;
        // Each target is stamped only once; its later paints pass through unhandled.
        const bool list = watched == m_column->list()->viewport() && m_rows < 0;
        const bool count = watched == m_column->countLabel() && m_count < 0;
        if (!list && !count)
            return false;
        // Paints now, so that the paint is part of the time.
        m_delivering = true;
        // The filter delivers the paint itself, so the stamp is taken after the paint has
        // finished. Returning true then keeps Qt from delivering the same paint again.
        QCoreApplication::sendEvent(watched, event);
        m_delivering = false;
        // A paint still showing the old rows or the old count is delivered but not stamped; the
        // next paint of that target is checked again.
        if (list && shownIDs() == m_expected.ids)
            m_rows = elapsedMs(m_clock);
        if (count && m_column->countLabel()->text() == m_expected.count)
            m_count = elapsedMs(m_clock);
        return true;
    }

private:
    QStringList shownIDs() const
    {
        QStringList ids;
        // The ids come from the list model's state at the moment of the paint.
        for (const EntrySummary& row : m_column->list()->listModel()->state().rows)
            ids.append(row.id);
        return ids;
    }

    EntryListView* m_column;
    QElapsedTimer m_clock;
    Expected m_expected;
    bool m_armed = false;
    bool m_delivering = false;
    double m_pauseEnd = -1;
    double m_rows = -1;
    double m_count = -1;
};

// Beats every millisecond while running and keeps the longest gap between two beats, with what the
// application delivered in it.
class Heartbeat {
public:
    explicit Heartbeat(WatchedApplication& application) : m_application(application)
    {
        // A 1 ms precise timer. Any gap well above 1 ms is time in which the main thread could not
        // run the timer.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
        m_clock.start();
    }
    void start()
    {
        m_longest = 0;
        m_longestDelivered.clear();
        // Discards what the application tallied before the start, so the first gap describes only
        // what came after it.
        m_application.takeDelivered();
        m_last = elapsedMs(m_clock);
        m_timer.start();
    }
    double stop()
    {
        // A last beat, so the gap from the previous beat up to the stop counts too.
        beat();
        m_timer.stop();
        return m_longest;
    }

private:
    void beat()
    {
        const double now = elapsedMs(m_clock);
        // Each beat empties the application's tally, so `delivered` describes exactly the gap that
        // ends now; it is kept only when that gap is the longest.
        const QString delivered = m_application.takeDelivered();
        // E.g. beats at 10.0, 11.0 and 45.3 ms give a longest gap of 34.3 ms.
        if (now - m_last > m_longest) {
            m_longest = now - m_last;
            m_longestDelivered = delivered;
        }
        m_last = now;
    }

public:
    const QString& longestDelivered() const { return m_longestDelivered; }

private:
    WatchedApplication& m_application;
    QString m_longestDelivered;
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
};

void commitText(QLineEdit* field, const QString& text)
{
    // A commit string puts the whole text into the field in one event, as an input method does,
    // instead of key by key.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

class SearchSession {
public:
    // `m_run` is declared before `m_clock`, so the column exists when the clock is built from it.
    SearchSession(WatchedApplication& application, const QString& library, QSettings& settings,
                  const QHash<QString, Expected>& expected)
        : m_application(application), m_run(library, settings), m_expected(expected), m_clock(m_run.column),
          m_heartbeat(application)
    {
        application.installEventFilter(&m_clock);
        m_run.show();
        // Waits for the first rows, then leaves the window alone for `reachFieldMs` before any
        // typing.
        waitUntil([&] { return !m_run.model->entries().isEmpty(); });
        settle(*m_run.model, reachFieldMs);
        // The window is activated and the field focused, so the input method event reaches a
        // focused field as it would when the user types.
        m_run.window->activateWindow();
        field()->setFocus(Qt::MouseFocusReason);
    }

    // Runs before the members are destroyed, so the filter is off the application before `m_clock`
    // goes.
    ~SearchSession() { m_application.removeEventFilter(&m_clock); }

    bool valid() const { return m_run.column && !m_run.model->entries().isEmpty(); }

    // Types `text` into the empty field and times it; then clears the field and lets the list settle.
    Sample search(const QString& text)
    {
        // A text missing from `m_expected` arms the clock with an empty Expected.
        m_clock.arm(m_expected.value(text));
        m_heartbeat.start();
        // Watching starts just before the commit, so the longest event belongs to this search
        // only.
        m_application.watch(true);
        commitText(field(), text);
        const bool shown = waitUntil([&] { return m_clock.done(); });
        // The heartbeat runs on until the list settles, so the stall covers the time until the
        // reading pane shows the first row's entry.
        settle(*m_run.model, 100);
        Sample sample = m_clock.sample();
        sample.stallMs = m_heartbeat.stop();
        m_application.watch(false);
        sample.stallEvent = m_application.longestEvent() + QStringLiteral("; in the longest gap: ") + m_heartbeat.longestDelivered();
        m_clock.disarm();
        // When the result never showed within the wait, both timings become -1 whatever was
        // stamped.
        if (!shown) {
            std::fprintf(stderr, "the window never showed the result of \"%s\"\n", qPrintable(text));
            sample.rowsMs = sample.countMs = -1;
        }
        // Clearing through the button and settling brings the next search back to an empty field
        // and the unfiltered list.
        m_run.column->searchBox()->clearButton()->click();
        settle(*m_run.model);
        return sample;
    }

private:
    QLineEdit* field() const { return m_run.column->searchBox()->lineEdit(); }

    WatchedApplication& m_application;
    WindowRun m_run;
    const QHash<QString, Expected>& m_expected;
    SearchClock m_clock;
    Heartbeat m_heartbeat;
};

QHash<QString, Expected> expectedResults(const QString& library, const QList<Search>& searches)
{
    QHash<QString, Expected> results;
    // A connection of its own, separate from any window's store.
    DictionaryStore store(library, false);
    for (const Search& search : searches) {
        // Only the first page is read, `AppModel::pageSize` rows, the rows the list shows first.
        const EntryPage page = store.list(LibraryQuery::withText(search.text, AppModel::pageSize));
        Expected expected;
        for (const EntrySummary& row : page.entries)
            expected.ids.append(row.id);
        expected.total = page.total;
        // The count text is made by the same function the column uses, so the clock can compare
        // the label's text with it.
        expected.count = EntryListView::countText(false, page.total, false);
        results.insert(search.text, expected);
    }
    return results;
}

struct Series {
    QList<Sample> samples;

    QList<double> shown() const
    {
        QList<double> values;
        for (const Sample& sample : samples)
            values.append(sample.shownMs());
        return values;
    }
    QList<double> rows() const
    {
        QList<double> values;
        for (const Sample& sample : samples)
            values.append(sample.rowsMs);
        return values;
    }
    // Ties keep the earlier sample; the result is null when there are no samples.
    const Sample* longestStall() const
    {
        const Sample* longest = nullptr;
        for (const Sample& sample : samples) {
            if (!longest || sample.stallMs > longest->stallMs)
                longest = &sample;
        }
        return longest;
    }
};

Harness::Row rowOf(const QString& scenario, qint64 entries, const Series& series, const Expected& expected, double goal)
{
    Harness::Row row;
    row.scenario = scenario;
    row.entries = entries;
    // The headline number is the median of the shown times; the rate text gives the rest.
    row.ours = Harness::median(series.shown());
    const Sample* stall = series.longestStall();
    row.rate = QStringLiteral("median of %1, worst %2 ms; rows alone %3 ms; %4 hits; longest stall %5 ms (%6); goal %7 ms")
                   .arg(series.samples.size())
                   .arg(worst(series.shown()), 0, 'f', 1)
                   .arg(Harness::median(series.rows()), 0, 'f', 1)
                   .arg(expected.total)
                   .arg(stall ? stall->stallMs : 0, 0, 'f', 1)
                   .arg(stall ? stall->stallEvent : QString())
                   .arg(goal, 0, 'f', 0);
    return row;
}

}

bool WatchedApplication::notify(QObject* receiver, QEvent* event)
{
    // Passes through untimed when not watching or when a delivery is already being timed. Nested
    // deliveries are thus counted within the outer one's time, not twice.
    if (!m_watching || m_depth > 0)
        return QApplication::notify(receiver, event);
    // The class name is read before delivery, because some events, such as a deferred delete, end
    // the receiver.
    const char* className = receiver->metaObject()->className();
    QElapsedTimer clock;
    clock.start();
    ++m_depth;
    const bool result = QApplication::notify(receiver, event);
    --m_depth;
    const double ms = elapsedMs(clock);
    // Deliveries are grouped by event type number and receiver class, with their count and total
    // time.
    Delivered& kind = m_delivered[QStringLiteral("%1 to %2").arg(int(event->type())).arg(QString::fromLatin1(className))];
    ++kind.count;
    kind.ms += ms;
    // The single longest delivery is kept on its own, apart from the tallies.
    if (ms > m_longestMs) {
        m_longestMs = ms;
        m_longestEvent = QStringLiteral("%1 ms, event %2 to %3").arg(ms, 0, 'f', 1).arg(int(event->type())).arg(QString::fromLatin1(className));
    }
    return result;
}

QString WatchedApplication::takeDelivered()
{
    QList<std::pair<QString, Delivered>> kinds;
    double total = 0;
    int count = 0;
    for (auto kind = m_delivered.cbegin(); kind != m_delivered.cend(); ++kind) {
        kinds.append({kind.key(), *kind});
        total += kind->ms;
        count += kind->count;
    }
    // Clearing here is what makes each call cover only the time since the previous call.
    m_delivered.clear();
    // Sorted by total time, longest first; the text lists at most the first three kinds.
    std::sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.second.ms > b.second.ms; });
    QString text = QStringLiteral("%1 events in %2 ms").arg(count).arg(total, 0, 'f', 1);
    for (qsizetype i = 0; i < std::min<qsizetype>(3, kinds.size()); ++i)
        text += QStringLiteral(", %1 × event %2 %3 ms").arg(kinds[i].second.count).arg(kinds[i].first).arg(kinds[i].second.ms, 0, 'f', 1);
    return text;
}

void WatchedApplication::watch(bool on)
{
    m_watching = on;
    // Turning watching on resets the longest event. Turning it off keeps the value, so it can
    // still be read after the search.
    if (on) {
        m_longestMs = 0;
        m_longestEvent.clear();
    }
}

void addSearchRows(WatchedApplication& application, Harness::Table& table, const QString& library, qint64 entries)
{
    // The first search after a start uses the same text as "1 character", so the lookup in
    // `expected` finds it; only its timing and goal differ.
    const Search first{"first after start, 1 character", QStringLiteral("熵")};
    const QList<Search> searches = {{"1 character", QStringLiteral("熵")},
                                    {"2 characters", QStringLiteral("隧穿")},
                                    {"common word", QStringLiteral("第一性原理")},
                                    {"rare phrase", QStringLiteral("拓扑绝缘体")}};
    // Read once, before any window starts.
    const QHash<QString, Expected> expected = expectedResults(library, searches);
    std::printf("searching in the window (%d starts)...\n", runs);
    std::fflush(stdout);

    // Settings live in a temporary folder and are shared by all runs, so what one run saves is
    // what the next run restores.
    QTemporaryDir settingsFolder;
    QSettings settings(settingsFolder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    Series firstSeries;
    QList<Series> series(searches.size());
    for (int run = 0; run < runs; ++run) {
        // Each run builds a new session, and with it a new window and model.
        SearchSession session(application, library, settings, expected);
        if (!session.valid()) {
            std::fprintf(stderr, "the window never showed rows\n");
            // Returns without adding any rows to the table.
            return;
        }
        firstSeries.samples.append(session.search(first.text));
        for (qsizetype i = 0; i < searches.size(); ++i)
            series[i].samples.append(session.search(searches.at(i).text));
    }

    // Collects every sample of every search for the overall stall row.
    Series all = firstSeries;
    table.add(rowOf(QStringLiteral("window: search, %1 (%2)").arg(QString::fromUtf8(first.name), first.text), entries,
                    firstSeries, expected.value(first.text), firstGoalMs));
    for (qsizetype i = 0; i < searches.size(); ++i) {
        table.add(rowOf(QStringLiteral("window: search, %1 (%2)").arg(QString::fromUtf8(searches.at(i).name), searches.at(i).text),
                        entries, series.at(i), expected.value(searches.at(i).text), goalMs));
        all.samples.append(series.at(i).samples);
    }
    const Sample* stall = all.longestStall();
    Harness::Row stallRow;
    stallRow.scenario = QStringLiteral("window: search, longest main-thread stall");
    stallRow.entries = entries;
    // The stall row's headline is the longest heartbeat gap over all searches of all runs.
    stallRow.ours = stall ? stall->stallMs : 0;
    stallRow.rate = QStringLiteral("over %1 searches, keystroke to the entry shown; longest event: %2; goal %3 ms")
                        .arg(all.samples.size())
                        .arg(stall ? stall->stallEvent : QString())
                        .arg(stallGoalMs, 0, 'f', 0);
    table.add(stallRow);
}
