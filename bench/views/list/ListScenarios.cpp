/*
 * Times the index list view at one row count, in a fixed order: the first state into an empty
 * list, four relayout changes, a sweep of scroll steps, and a jump to a far row. Every timed
 * change includes a synchronous frame, which is a forced layout plus a repaint. Posted events are
 * drained by idle outside the timed part. The view keeps its state between phases, so the code
 * restores the full rows, the first selection and the 274-pixel width where a phase needs them.
 */
#include "ListScenarios.h"

#include "Harness.h"
#include "IndexRows.h"

#include "ui/list/EntryListModel.h"
#include "ui/list/IndexListView.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ListScenarios {

namespace {

constexpr int runs = 15;
constexpr int scrollStep = 40;
constexpr int maximumScrollSteps = 2000;

IndexListState stateOf(const QList<EntrySummary>& rows, const QString& selected, bool hasMore = true)
{
    IndexListState state;
    state.rows = rows;
    state.selectedID = selected;
    state.hasMore = hasMore;
    return state;
}

// What the event loop does after a change: the pending layout, if any, then a frame of the whole list.
void frame(IndexListView& view)
{
    view.visualRect(view.model()->index(0, 0));  // runs a pending layout
    // repaint paints at once rather than scheduling, so the paint falls inside the timed block.
    view.viewport()->repaint();
}

void idle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

double percentile95(QList<double> times)
{
    std::sort(times.begin(), times.end());
    // Uses the nearest rank. With 20 times, ceil(19) = 19 gives index 18, the 19th smallest; with
    // one time the index is 0.
    return times.at(std::max<qsizetype>(0, qsizetype(std::ceil(0.95 * double(times.size()))) - 1));
}

// The median of `runs` timed runs of `change` + a frame, each after an untimed `setup`.
double relayout(IndexListView& view, const std::function<void()>& setup, const std::function<void()>& change)
{
    QList<double> times;
    // Makes 16 runs and drops the first, so the median covers 15.
    for (int i = 0; i < runs + 1; ++i) {
        setup();
        frame(view);
        // Drains what setup and its frame posted, so none of it is charged to the change.
        idle();
        const double ms = Harness::onceMs([&] {
            change();
            frame(view);
        });
        idle();
        if (i > 0)  // the first run warms caches
            times.append(ms);
    }
    return Harness::median(times);
}

}

Figures measure(qsizetype count)
{
    Figures figures;
    figures.rows = count;
    const QList<EntrySummary> rows = IndexRows::generate(count);
    // Holds all but the last 60 rows; setup shrinks the list to this and the change restores the
    // full rows.
    const QList<EntrySummary> shorter = rows.mid(0, count - 60);
    const QList<EntrySummary> reloadA = IndexRows::copied(rows);
    QList<EntrySummary> reloadB = IndexRows::copied(rows);
    // Only reloadB's row 5 differs. Alternating A and B means each change swaps in all-new strings
    // and alters one summary.
    reloadB[5].summary = QStringLiteral("外面改过的解释");
    const QString first = rows.first().id;

    IndexListView view;
    view.resize(274, 640);
    view.show();
    idle();

    figures.firstState = Harness::onceMs([&] {
        view.setState(stateOf(rows, first));
        frame(view);
    });
    idle();

    figures.append = relayout(view, [&] { view.setState(stateOf(shorter, first)); },
                              [&] { view.setState(stateOf(rows, first)); });
    view.setState(stateOf(rows, first));
    // Each change toggles `flip`, so two consecutive runs never set the same state, which could
    // leave the view nothing to do.
    bool flip = false;
    figures.reload = relayout(view, [] {}, [&] {
        flip = !flip;
        view.setState(stateOf(flip ? reloadB : reloadA, first));
    });
    view.setState(stateOf(rows, first));
    figures.selection = relayout(view, [] {}, [&] {
        flip = !flip;
        // The selection alternates between rows 2 and 1.
        view.setState(stateOf(rows, rows.at(flip ? 2 : 1).id));
    });
    figures.width = relayout(view, [] {}, [&] {
        flip = !flip;
        view.resize(flip ? 273 : 274, 640);
    });
    view.resize(274, 640);
    view.setState(stateOf(rows, first));
    frame(view);
    idle();

    // Scrolling, top to bottom: every step when there are few, else steps spread evenly over the list.
    QScrollBar* bar = view.verticalScrollBar();
    // Example: a maximum of 400000 gives 10000 steps and 2000 measured steps; step i starts at
    // i*5*40 pixels, so i=1 starts at 200. With 2000 steps or fewer, each timed step ends where
    // the next one starts, so the untimed jump is skipped.
    const int steps = std::max(1, bar->maximum() / scrollStep);
    const int measured = std::min(steps, maximumScrollSteps);
    QList<double> frames;
    for (int i = 0; i < measured; ++i) {
        // The product is computed in qint64 so that i*steps cannot overflow an int.
        const int from = int(qint64(i) * steps / measured) * scrollStep;
        if (bar->value() != from) {
            bar->setValue(from);
            view.viewport()->repaint();
        }
        frames.append(Harness::onceMs([&] {
            bar->setValue(from + scrollStep);
            view.viewport()->repaint();
        }));
    }
    idle();
    figures.scrollMedian = Harness::median(frames);
    figures.scrollP95 = percentile95(frames);
    figures.scrollSteps = measured;

    // Picks the row at 90%; with 1000 rows that is row 900.
    const QString far = rows.at(count * 9 / 10).id;
    figures.scrollToFar = relayout(view,
                                   [&] {
                                       view.setState(stateOf(rows, first));
                                       bar->setValue(0);
                                   },
                                   [&] { view.setState(stateOf(rows, far)); });
    const QModelIndex farItem = view.model()->index(int(*view.listModel()->itemOfEntry(far)), 0);
    // This only prints a warning; the figure is still recorded.
    if (!view.viewport()->rect().intersects(view.visualRect(farItem)))
        std::fprintf(stderr, "the far row was not brought into view\n");
    // Taken after every phase, so it reflects the process's peak so far.
    figures.peakMB = Harness::peakMemoryMB();
    return figures;
}

}
