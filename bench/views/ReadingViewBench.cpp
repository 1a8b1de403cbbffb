// The reading pane's speed, offscreen (not a test: nothing here fails on a time). Usage:
//   varnoly_reading_bench   every reading-pane scenario; prints the table and puts its rows ("reading: …")
//                           into $BENCH_DIR/results.tsv (BENCH_DIR defaults to build/bench), keeping the
//                           other rows there
// Scenarios:
//   pane build+layout  a pane for an entry with a 60 KB note, 60 KB details and 30 related chips, built
//                      and laid out at 900 by 860 with the details open, as a ratio to a small entry
//   note keystroke     one typed character in a 60 KB one-paragraph note, the card's reaction, the
//                      column's layout pass and a repaint of the editor (one frame is 16 ms)
//   resize             the pane's width moved by one pixel with the 60 KB entry: one relayout of the
//                      column (each text laid out once per width, not once per height question)
#include "../Harness.h"
#include "app/AppModel.h"
#include "ui/reading/EntryDetailView.h"
#include "ui/reading/NoteCard.h"
#include "ui/common/NoteEditor.h"
#include "ui/reading/ReadingColumn.h"
#include "ui/common/ClickableDisclosure.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// About `bytes` of UTF-8 text in one paragraph: Chinese sentences with some Latin words.
QString paragraph(int bytes)
{
    const QString sentence = QStringLiteral("熵描述的是系统可能状态的数量，entropy 越大，能量越分散；");
    QString text;
    while (text.toUtf8().size() < bytes)
        text += sentence;
    return text;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

void layOut()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

struct Row {
    QString scenario;
    double ms;
    QString note;
};

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("library.sqlite"));
    const QString settingsPath = folder.filePath(QStringLiteral("settings.ini"));
    QSettings settings(settingsPath, QSettings::IniFormat);

    // The library: 30 small related entries, a small entry and a large one.
    QStringList related;
    {
        DictionaryStore store(path, false);
        for (int i = 0; i < 30; ++i) {
            EntryDraft draft;
            draft.id = QStringLiteral("r%1").arg(i, 2, 10, QChar(u'0'));
            draft.title = QStringLiteral("相关概念 %1：边际效应与机会成本").arg(i);
            draft.summary = QStringLiteral("一句话。");
            related.append(store.create(draft, QStringLiteral("bench")).id);
        }
        EntryDraft small;
        small.id = QStringLiteral("small");
        small.title = QStringLiteral("熵");
        small.summary = QStringLiteral("系统混乱程度的量度。");
        small.analogy = QStringLiteral("像一杯慢慢变凉的茶。");
        small.details = QStringLiteral("封闭系统的熵不会自发减少。");
        small.personalNote = QStringLiteral("热量只往一个方向走。");
        store.create(small, QStringLiteral("bench"));
        EntryDraft large = small;
        large.id = QStringLiteral("large");
        large.title = QStringLiteral("熵（长）");
        large.details = paragraph(60'000);
        large.personalNote = paragraph(60'000);
        large.relatedIDs = related;
        store.create(large, QStringLiteral("bench"));
    }

    AppModel::Environment environment;
    environment.openStore = [path] { return std::make_shared<DictionaryStore>(path, false); };
    environment.settings = &settings;
    environment.isApplicationActive = [] { return false; };
    AppModel model(environment);
    bool started = false;
    model.bootstrap([&started] { started = true; });
    waitUntil([&] { return started; });

    auto selected = [&](const QString& id) {
        model.select(id);
        return waitUntil([&] {
            return model.selectedEntry() && model.selectedEntry()->id == id
                && (id != u"large" || model.relatedEntries().size() == 30);
        });
    };

    QWidget window;
    window.resize(900, 860);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();
    QCoreApplication::processEvents();

    // Builds a pane for the selected entry, with "再深一层" open, and lays it out.
    auto buildPane = [&] {
        auto* pane = new EntryDetailView(model, *model.selectedEntry(), QStringLiteral("all"), &window);
        pane->column()->deeperDisclosure()->setExpanded(true);
        layout->addWidget(pane);
        pane->setGeometry(window.rect());
        pane->show();
        layOut();
        return pane;
    };
    auto dropPane = [&](EntryDetailView* pane) {
        layout->removeWidget(pane);
        delete pane;
    };

    QList<Row> rows;
    selected(QStringLiteral("small"));
    const double small = Harness::medianMs([&] { dropPane(buildPane()); }, 5, 30, 2000);
    rows.append({QStringLiteral("pane build+layout, small entry"), small, QString()});
    selected(QStringLiteral("large"));
    const double large = Harness::medianMs([&] { dropPane(buildPane()); }, 5, 20, 4000);
    rows.append({QStringLiteral("pane build+layout, 60 KB note + details, 30 chips"), large,
                 QStringLiteral("ratio %1 to small; aim 50 ms").arg(large / small, 0, 'f', 1)});

    EntryDetailView* pane = buildPane();
    QCoreApplication::processEvents();
    NoteEditor* editor = pane->noteCard()->editor();
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    int lines = 0;
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    const int blocks = editor->document()->blockCount();
    int columnLayouts = 0;
    const QRect columnBefore = pane->column()->geometry();
    const double keystroke = Harness::medianMs(
        [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("字"));
            QCoreApplication::sendEvent(editor, &press);
            layOut();
            editor->viewport()->repaint();
            if (pane->column()->geometry() != columnBefore)
                ++columnLayouts;
        },
        10, 60, 2000);
    const bool undoKept = editor->document()->isUndoAvailable();
    rows.append({QStringLiteral("note keystroke, 60 KB one paragraph"), keystroke,
                 QStringLiteral("%1 paragraph, %2 lines; undo kept (no re-set): %3; column moved: %4")
                     .arg(blocks)
                     .arg(lines)
                     .arg(undoKept ? QStringLiteral("yes") : QStringLiteral("no"))
                     .arg(columnLayouts)});

    // Narrower than the column's maximum, so that every step changes the column's width.
    int width = 700;
    window.resize(width, 860);
    QCoreApplication::processEvents();
    layOut();
    int columnWidths = 0;
    const double resize = Harness::medianMs(
        [&] {
            width = width == 700 ? 701 : 700;
            const int before = pane->column()->width();
            window.resize(width, 860);
            QCoreApplication::processEvents();
            layOut();
            if (pane->column()->width() != before)
                ++columnWidths;
        },
        10, 60, 2000);
    rows.append({QStringLiteral("resize by 1 px, 60 KB entry"), resize,
                 QStringLiteral("the column followed %1 times").arg(columnWidths)});
    dropPane(pane);

    std::printf("%-34s %8s %11s %11s %11s %7s %8s  %s\n", "scenario", "entries", "ours ms", "raw lit ms", "raw fast ms",
                "ratio", "peak MB", "note");
    Harness::Table table;
    for (const Row& row : std::as_const(rows))
        table.add({QStringLiteral("reading: ") + row.scenario, 0, row.ms, {}, {}, {}, row.note});
    const QString out = QDir(qEnvironmentVariable("BENCH_DIR", QStringLiteral("build/bench"))).absolutePath();
    QDir().mkpath(out);
    table.replaceRows(out + QStringLiteral("/results.tsv"), QStringLiteral("reading: "));
    return 0;
}
