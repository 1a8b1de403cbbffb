// The main window's content: what the reading pane's region shows, when it makes a new reading pane,
// "返回词库", the review pane, reading mode and the toast.
#include "AppModelProbe.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"
#include "ui/common/TextButton.h"
#include "ui/reading/EntryDetailView.h"
#include "ui/reading/ReadingPaneHost.h"
#include "ui/review/ReviewView.h"
#include "ui/shell/EmptyStateView.h"
#include "ui/shell/LoadingView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ReadingRegion.h"
#include "ui/shell/ToastOverlay.h"
#include "ui/common/MossButton.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

using ViewTestSupport::ViewFixture;
using namespace ShellTestSupport;
using Content = ReadingRegion::Content;
using Pane = MainWindow::Pane;
Q_DECLARE_METATYPE(ReadingRegion::Content)

namespace {

// How often the window made the reading pane's place and asked it to save its view state.
struct PlaceLog {
    int made = 0;
    int flushed = 0;
};

// The application's own reading-pane place, counted.
ShellViews countingViews(const std::shared_ptr<PlaceLog>& log)
{
    ShellViews views = ShellViews::standard();
    views.entryPane = [log, make = views.entryPane](AppModel& model) {
        ++log->made;
        return make(model);
    };
    views.flushEntryPane = [log, flush = views.flushEntryPane](QWidget* pane) {
        ++log->flushed;
        flush(pane);
    };
    return views;
}

// The reading pane the region shows now, if any.
EntryDetailView* shownPane(ReadingRegion* region)
{
    auto* host = qobject_cast<ReadingPaneHost*>(region->current());
    return host ? host->pane() : nullptr;
}

// "sectionKey:id" of the reading pane the region shows; empty while none is shown.
QString shownKey(ReadingRegion* region)
{
    EntryDetailView* pane = shownPane(region);
    return pane ? pane->key() : QString();
}

}

class WorkspaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void content_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("live");
        QTest::addColumn<int>("trashed");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<Content>("expected");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shot");
        const QString none;
        QTest::newRow("review while loading") << "review" << 0 << 0 << none << true << Content::Review << none << none << "";
        QTest::newRow("review with a selection")
            << "review" << 3 << 0 << none << false << Content::Review << none << none << "workspace-review";
        QTest::newRow("selected entry") << "all" << 3 << 0 << none << false << Content::Entry << none << none << "workspace-entry";
        QTest::newRow("loading") << "all" << 0 << 0 << none << true << Content::Loading << none << none << "workspace-loading";
        QTest::newRow("empty trash") << "trash" << 2 << 0 << none << false << Content::Empty << QStringLiteral("废纸篓是空的")
                                     << none << "workspace-empty-trash";
        QTest::newRow("trash, nothing matches")
            << "trash" << 0 << 2 << QStringLiteral("没有这个词") << false << Content::Empty << QStringLiteral("没有匹配的词条")
            << QStringLiteral("清除筛选") << "workspace-trash-no-match";
        QTest::newRow("empty library") << "all" << 0 << 0 << none << false << Content::Empty << QStringLiteral("给新概念留一个位置")
                                       << QStringLiteral("收录第一个概念") << "workspace-empty-library";
        QTest::newRow("search hides every entry")
            << "all" << 3 << 0 << QStringLiteral("没有这个词") << false << Content::Empty << QStringLiteral("给新概念留一个位置")
            << QStringLiteral("收录第一个概念") << "";
        QTest::newRow("favourites, none yet") << "favorites" << 3 << 1 << none << false << Content::Empty
                                              << QStringLiteral("给新概念留一个位置") << QStringLiteral("收录第一个概念") << "";
    }

    // The first that applies: review pane, reading pane, loading, an empty state.
    void content()
    {
        QFETCH(QString, section);
        QFETCH(int, live);
        QFETCH(int, trashed);
        QFETCH(QString, search);
        QFETCH(bool, loading);
        QFETCH(Content, expected);
        QFETCH(QString, title);
        QFETCH(QString, action);
        QFETCH(QString, shot);

        ViewFixture fixture;
        AppTestSupport::addEntries(fixture.direct(), live);
        trash(fixture.direct(), AppTestSupport::addEntries(fixture.direct(), trashed, QStringLiteral("t")));
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QVERIFY(switchSection(model, LibrarySection::fromStorageKey(section)));
        if (!search.isEmpty()) {
            QVERIFY(searchFor(model, search));
            QVERIFY(model.entries().isEmpty());
        }
        std::optional<AppModelProbe> probe;
        if (loading)
            probe.emplace(model, AppModelProbe::Flag::Loading);

        ReadingRegion* region = window.workspace()->readingRegion();
        QTRY_COMPARE(region->content(), expected);
        QVERIFY(region->current()->isVisible());
        switch (expected) {
        case Content::Review:
            QVERIFY(qobject_cast<ReviewView*>(region->current()));
            QCOMPARE(model.selectedEntry().has_value(), live > 0);
            break;
        case Content::Entry:
            QTRY_COMPARE(shownKey(region), QStringLiteral("all:") + *model.selectedID());
            break;
        case Content::Loading:
            QCOMPARE(region->current(), region->loadingView());
            QCOMPARE(region->loadingView()->label(), QStringLiteral("正在打开词库…"));
            break;
        case Content::Empty:
            QCOMPARE(region->current(), region->emptyState());
            QCOMPARE(region->emptyState()->state().title, title);
            QCOMPARE(region->emptyState()->actionButton()->isVisible(), !action.isEmpty());
            if (!action.isEmpty())
                QCOMPARE(region->emptyState()->actionButton()->text(), action);
            break;
        }
        if (!shot.isEmpty())
            ViewTestSupport::saveShot(window, shot);
    }

    // "清除筛选" empties the search text and the mastery filter; the trash then lists its entries again.
    void clearingTheFilters()
    {
        ViewFixture fixture;
        trash(fixture.direct(), AppTestSupport::addEntries(fixture.direct(), 2, QStringLiteral("t")));
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QVERIFY(switchSection(model, LibrarySection::trash()));
        QVERIFY(model.selectedEntry());
        model.setSearch(QStringLiteral("没有这个词"));
        model.setMasteryFilter(Mastery::Understood);
        ReadingRegion* region = window.workspace()->readingRegion();
        QTRY_COMPARE(region->content(), Content::Empty);
        QTRY_VERIFY(region->emptyState()->actionButton()->isVisible());
        QTest::mouseClick(region->emptyState()->actionButton(), Qt::LeftButton);
        QCOMPARE(model.search(), QString());
        QCOMPARE(model.masteryFilter(), std::nullopt);
        QTRY_COMPARE(region->content(), Content::Entry);
        QCOMPARE(model.total(), 2);
    }

    // "收录第一个概念" opens the editor for a new entry.
    void firstEntryOpensTheEditor()
    {
        ViewFixture fixture;
        AppTestSupport::addEntries(fixture.direct(), 1);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry());
        model.setEditingEntry(model.selectedEntry());
        model.setSearch(QStringLiteral("没有这个词"));
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        ReadingRegion* region = window.workspace()->readingRegion();
        QTRY_COMPARE(region->content(), Content::Empty);
        QTest::mouseClick(region->emptyState()->actionButton(), Qt::LeftButton);
        QVERIFY(model.editorPresented());
        QCOMPARE(model.editingEntry(), std::nullopt);
    }

    // The pane belongs to "sectionKey:id": a newer revision is handed to the same pane, another entry
    // or the same entry in another section gets a new one, and the old pane saves its state first.
    void paneIdentity()
    {
        ViewFixture fixture;
        const QStringList ids = AppTestSupport::addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        ReadingRegion* region = window.workspace()->readingRegion();
        QTRY_COMPARE(shownKey(region), QStringLiteral("all:") + ids[0]);
        QPointer<EntryDetailView> first = shownPane(region);

        // A newer revision (the favourite flag) of the same entry: the same pane, given the new entry.
        QVERIFY(afterReload(model, [&] { model.toggleFavorite(); }));
        QVERIFY(model.selectedEntry()->favorite);
        QTRY_COMPARE(first->entry().revision, 2);
        QVERIFY(first->entry().favorite);
        QCOMPARE(shownPane(region), first.data());

        // The agent edits the shown entry: still the same pane.
        EntryPatch patch;
        patch.summary = QStringLiteral("Agent 改写的解释。");
        QVERIFY(afterReload(model, [&] { fixture.direct().update(ids[0], patch, 2, QStringLiteral("mcp")); }));
        QTRY_COMPARE(model.selectedEntry()->revision, 3);
        QTRY_COMPARE(first->entry().revision, 3);
        QCOMPARE(shownPane(region), first.data());

        // Another entry: a new pane; the old one saved its state and goes.
        QSignalSpy firstSaved(first.data(), &EntryDetailView::positionSaved);
        model.select(ids[1]);
        QTRY_COMPARE(shownKey(region), QStringLiteral("all:") + ids[1]);
        QCOMPARE(firstSaved.count(), 1);
        QTRY_VERIFY(first.isNull());
        QPointer<EntryDetailView> second = shownPane(region);

        // The favourite entry again, in another section.
        model.setSection(LibrarySection::favorites());
        QTRY_COMPARE(shownKey(region), QStringLiteral("favorites:") + ids[0]);
        QCOMPARE(shownPane(region)->sectionKey(), QStringLiteral("favorites"));
        QTRY_VERIFY(second.isNull());
    }

    // The reading pane's place is made once and kept, hidden, through the review section; the window
    // asks it to save its state only at quit.
    void readingPlaceIsMadeOnce()
    {
        ViewFixture fixture;
        const QStringList ids = AppTestSupport::addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        auto log = std::make_shared<PlaceLog>();
        MainWindow window(model, countingViews(log));
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        ReadingRegion* region = window.workspace()->readingRegion();
        QTRY_COMPARE(shownKey(region), QStringLiteral("all:") + ids[0]);
        QPointer<QWidget> place = region->current();

        model.select(ids[1]);
        QTRY_COMPARE(shownKey(region), QStringLiteral("all:") + ids[1]);
        QVERIFY(afterReload(model, [&] { model.toggleFavorite(); }));
        QVERIFY(switchSection(model, LibrarySection::favorites()));
        QTRY_COMPARE(shownKey(region), QStringLiteral("favorites:") + ids[1]);
        QVERIFY(switchSection(model, LibrarySection::review()));
        QCOMPARE(region->content(), Content::Review);
        QVERIFY(place && !place->isVisible());
        QCOMPARE(qobject_cast<ReadingPaneHost*>(place.data())->pane(), nullptr);
        QVERIFY(switchSection(model, LibrarySection::all()));
        QTRY_COMPARE(region->content(), Content::Entry);
        QCOMPARE(region->current(), place.data());
        QTRY_COMPARE(shownKey(region), QStringLiteral("all:") + *model.selectedID());
        QCOMPARE(log->made, 1);
        QCOMPARE(log->flushed, 0);

        // Quitting asks the pane on screen to save its state.
        QSignalSpy saved(shownPane(region), &EntryDetailView::positionSaved);
        window.flushViewState();
        QCOMPARE(log->flushed, 1);
        QCOMPARE(saved.count(), 1);
    }

    // The review pane is made on entering the review section and kept while it lasts, whatever is
    // selected; entering again makes a new one.
    void reviewPane()
    {
        ViewFixture fixture;
        const QStringList ids = AppTestSupport::addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        ReadingRegion* region = window.workspace()->readingRegion();
        QVERIFY(switchSection(model, LibrarySection::review()));
        QVERIFY(model.selectedEntry());
        QCOMPARE(region->content(), Content::Review);
        QPointer<QWidget> review = region->current();
        model.select(ids[2]);
        QTRY_COMPARE(model.selectedEntry()->id, ids[2]);
        QCOMPARE(region->current(), review.data());
        model.setSection(LibrarySection::all());
        QTRY_COMPARE(region->content(), Content::Entry);
        QTRY_VERIFY(review.isNull());
        model.setSection(LibrarySection::review());
        QTRY_COMPARE(region->content(), Content::Review);
        QVERIFY(region->current() != nullptr);
    }

    // Reading mode shows the reading pane alone, the same pane; leaving it brings back the panes at
    // their widths.
    void readingMode()
    {
        ViewFixture fixture;
        AppTestSupport::addEntries(fixture.direct(), 2);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry());
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        ReadingRegion* region = window.workspace()->readingRegion();
        QTRY_COMPARE(region->content(), Content::Entry);
        QPointer<QWidget> pane = region->current();
        const QList<int> before = window.splitter()->sizes();

        model.setReadingMode(true);
        QTRY_VERIFY(!window.pane(Pane::Sidebar)->isVisible());
        QVERIFY(!window.pane(Pane::Index)->isVisible());
        QTRY_COMPARE(region->width(), window.workspace()->width());
        QCOMPARE(region->current(), pane.data());
        QVERIFY(!region->backButton()->isVisible());
        ViewTestSupport::saveShot(window, QStringLiteral("workspace-reading-mode"));

        model.setReadingMode(false);
        QTRY_VERIFY(window.pane(Pane::Index)->isVisible());
        QVERIFY(window.pane(Pane::Sidebar)->isVisible());
        QTRY_COMPARE(window.splitter()->sizes(), before);
        QCOMPARE(region->current(), pane.data());
    }

    // "返回词库" shows only in reading mode without a selected entry, and leads back.
    void backToTheLibrary()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        ReadingRegion* region = window.workspace()->readingRegion();
        QVERIFY(!region->backButton()->isVisible());
        model.setReadingMode(true);
        QTRY_VERIFY(region->backButton()->isVisible());
        QCOMPARE(region->backButton()->text(), QStringLiteral("返回词库"));
        QCOMPARE(region->backButton()->pos(), QPoint(24, 24));
        QCOMPARE(region->content(), Content::Empty);
        ViewTestSupport::saveShot(window, QStringLiteral("workspace-reading-mode-empty"));
        QTest::mouseClick(region->backButton(), Qt::LeftButton);
        QVERIFY(!model.isReadingMode());
        QTRY_VERIFY(!region->backButton()->isVisible());

        // With a selected entry the reading pane has its own way back.
        AppTestSupport::addEntries(fixture.direct(), 1);
        QTRY_VERIFY(model.selectedEntry());
        model.setReadingMode(true);
        QTRY_COMPARE(region->content(), Content::Entry);
        QVERIFY(!region->backButton()->isVisible());
    }

    // The toast sits centred 22 pixels above the bottom, over the panes, and lets clicks through.
    void toast()
    {
        ViewFixture fixture;
        // The application's toast time, ten times the fixture's: the toast stays while the test looks at
        // it, and still goes within the wait for it at the end.
        fixture.environment().toastMs = 3000;
        AppTestSupport::addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        Workspace* workspace = window.workspace();
        ToastOverlay* toast = workspace->toast();
        QVERIFY(!toast->isVisible());
        QTRY_COMPARE(workspace->readingRegion()->content(), Content::Entry);

        model.notify(QStringLiteral("收录 3 个词条，跳过 0 个已有词条"));
        QTRY_VERIFY(toast->isVisible());
        QCOMPARE(toast->text(), QStringLiteral("收录 3 个词条，跳过 0 个已有词条"));
        const QRect place = toast->geometry();
        QCOMPARE(place.bottom() + 1, workspace->height() - ToastOverlay::bottomMargin);
        QVERIFY(std::abs(place.center().x() - workspace->width() / 2) <= 1);
        QVERIFY(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
        ViewTestSupport::saveShot(window, QStringLiteral("workspace-toast"));

        // A click on the toast reaches a button beneath it.
        auto* button = new QPushButton(QStringLiteral("下面的按钮"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        window.setPane(Pane::Reading, button);
        QTRY_VERIFY(button->isVisible() && button->geometry().width() > 0);
        model.notify(QStringLiteral("已复制解释"));
        QTRY_VERIFY(toast->isVisible());
        QVERIFY(toast->geometry().contains(place.center()));
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, workspace->mapTo(&window, place.center()));
        QCOMPARE(clicked.count(), 1);

        // A resize keeps it in place.
        window.resize(1200, 800);
        QTRY_COMPARE(toast->geometry().bottom() + 1, workspace->height() - ToastOverlay::bottomMargin);
        QTRY_VERIFY(!toast->isVisible());
    }
};

QTEST_MAIN(WorkspaceTest)
#include "tst_workspace.moc"
