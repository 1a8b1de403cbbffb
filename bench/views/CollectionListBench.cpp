// The sidebar's collection list under many collections, offscreen: filling it, a width change and a
// change of the highlighted collection, each with the layout it causes and one frame of the list.
// Sizes from BENCH_SIDEBAR_COLLECTIONS (default 300,3000,20000). Prints the table and puts its rows
// ("sidebar: ...") into BENCH_DIR/results.tsv, keeping the other rows there.
#include "Harness.h"

#include "core/model/ReadingCollection.h"
#include "ui/sidebar/CollectionListModel.h"
#include "ui/sidebar/SidebarView.h"

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The list's place in the sidebar at its ideal width (218 pixels less 18 on each side).
constexpr QSize listSize{182, 420};
constexpr int runs = 15;
constexpr int firstFillRuns = 5;

const char16_t* const words[] = {
    u"读书笔记", u"边际成本", u"复利", u"系统思考", u"认知偏差", u"熵", u"信息论", u"博弈", u"演化", u"城市",
    u"气候", u"货币", u"注意力", u"学习", u"记忆", u"写作", u"阅读", u"历史", u"科学革命", u"网络效应",
    u"：", u"与", u"的", u"——", u"再读", u"第二部分", u"Thinking", u"Fast and Slow", u"GEB", u"2024",
};
constexpr int wordCount = int(sizeof(words) / sizeof(words[0]));

// A small deterministic generator (the same collections on every run).
class Random {
public:
    explicit Random(quint64 seed) : m_state(seed) {}
    int below(int n)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int(quint32(m_state >> 33) % quint32(n));
    }

private:
    quint64 m_state;
};

// Titles of 1 to 12 words (about a third need two lines of the list, a few are cut after two).
QList<ReadingCollection> collections(qsizetype count)
{
    Random random(20261216);
    QList<ReadingCollection> list;
    list.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        ReadingCollection collection;
        collection.id = QStringLiteral("c%1").arg(i, 6, 10, QLatin1Char('0'));
        const int length = random.below(3) == 0 ? 5 + random.below(8) : 1 + random.below(4);
        for (int w = 0; w < length; ++w)
            collection.title += QString::fromUtf16(words[random.below(wordCount)]);
        collection.title += QStringLiteral(" %1").arg(i);
        collection.entryIDs.resize(1 + random.below(40));
        list.append(collection);
    }
    return list;
}

// What the event loop does after a change: the pending layout, if any, then a frame of the list.
void frame(QListView& list)
{
    list.visualRect(list.model()->index(0, 0));
    list.viewport()->repaint();
}

void idle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The median of `count` timed runs of `change` and a frame, after one to warm caches.
double relayout(QListView& list, const std::function<void()>& change, int count = runs)
{
    QList<double> times;
    for (int i = 0; i < count + 1; ++i) {
        frame(list);
        idle();
        const double ms = Harness::onceMs([&] {
            change();
            frame(list);
        });
        if (i > 0)
            times.append(ms);
    }
    idle();
    return Harness::median(times);
}

struct Figures {
    qsizetype collections = 0;
    double firstFill = 0;  // a new list: every title met for the first time
    double fill = 0;       // the list filled again in another order (titles it has shown)
    double width = 0;      // one pixel narrower or wider
    double highlight = 0;  // another collection becomes the one being read
};

struct Shown {
    std::unique_ptr<CollectionListModel> rows = std::make_unique<CollectionListModel>();
    std::unique_ptr<QListView> list{SidebarView::newCollectionList(rows.get())};
    Shown()
    {
        list->resize(listSize);
        list->show();
        idle();
    }
};

Figures measure(qsizetype count)
{
    Figures figures;
    figures.collections = count;
    const QList<ReadingCollection> forward = collections(count);
    QList<ReadingCollection> backward = forward;
    std::reverse(backward.begin(), backward.end());

    QList<double> firstFills;
    for (int i = 0; i < firstFillRuns; ++i) {
        Shown fresh;
        firstFills.append(Harness::onceMs([&] {
            fresh.rows->setCollections(forward);
            frame(*fresh.list);
        }));
    }
    figures.firstFill = Harness::median(firstFills);

    Shown shown;
    CollectionListModel& rows = *shown.rows;
    QListView& list = *shown.list;
    rows.setCollections(forward);
    bool flip = false;
    figures.fill = relayout(list, [&] {
        flip = !flip;
        rows.setCollections(flip ? backward : forward);
    });
    figures.width = relayout(list, [&] {
        flip = !flip;
        list.resize(listSize.width() - (flip ? 1 : 0), listSize.height());
    });
    figures.highlight = relayout(list, [&] {
        flip = !flip;
        rows.setActiveID(forward.at(flip ? 1 : 2).id);
    });
    return figures;
}

struct Scenario {
    const char* name;
    double Figures::*figure;
    const char* goal;
};

const Scenario scenarios[] = {
    {"sidebar: first fill", &Figures::firstFill, ""},
    {"sidebar: fill, another order", &Figures::fill, "goal <= 16 ms"},
    {"sidebar: 1-px width", &Figures::width, "goal <= 16 ms"},
    {"sidebar: highlight change", &Figures::highlight, "goal <= 16 ms"},
};

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    QList<qsizetype> sizes;
    for (const QString& size :
         qEnvironmentVariable("BENCH_SIDEBAR_COLLECTIONS", QStringLiteral("300,3000,20000")).split(u',', Qt::SkipEmptyParts))
        sizes.append(size.trimmed().toLongLong());
    if (sizes.isEmpty())
        return 1;

    QList<Figures> figures;
    for (qsizetype size : std::as_const(sizes)) {
        std::printf("measuring the collection list at %lld collections...\n", static_cast<long long>(size));
        std::fflush(stdout);
        figures.append(measure(size));
    }

    std::printf("\n%-34s %8s %11s %11s %11s %7s %8s  %s\n", "scenario", "rows", "ms", "-", "-", "-", "peak MB", "goal");
    Harness::Table table;
    for (const Scenario& scenario : scenarios) {
        for (const Figures& at : std::as_const(figures)) {
            Harness::Row row;
            row.scenario = QString::fromUtf8(scenario.name);
            row.entries = at.collections;
            row.ours = at.*scenario.figure;
            row.peakMB = Harness::peakMemoryMB();
            row.rate = QString::fromUtf8(scenario.goal);
            table.add(row);
        }
    }
    const QString folder = QDir(qEnvironmentVariable("BENCH_DIR", QStringLiteral("build/bench"))).absolutePath();
    QDir().mkpath(folder);
    table.replaceRows(folder + QStringLiteral("/results.tsv"), QStringLiteral("sidebar: "));
    return 0;
}
