// The index column over a real model: what it shows in each section, the path strip, the search box,
// the count and the mastery filter, the library actions, the confirmation before the trash is emptied,
// and the list driving the model's pages and selection.
#include "AppModelProbe.h"
#include "ViewTestSupport.h"
#include "app/SavePathChooser.h"
#include "ui/common/MenuLabelButton.h"
#include "ui/common/PlainText.h"
#include "ui/common/SearchField.h"
#include "ui/common/TextBlock.h"
#include "ui/list/EmptyTrashConfirmation.h"
#include "ui/list/EntryListModel.h"
#include "ui/list/EntryListView.h"
#include "ui/list/IndexListView.h"
#include "ui/list/PathStrip.h"
#include "ui/list/PathWindow.h"
#include "ui/common/QuietIconButton.h"
#include "ui/common/SymbolButton.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ViewTestSupport::ViewFixture;
using AppTestSupport::addEntries;
using AppTestSupport::afterReload;
using AppTestSupport::settle;
using Kind = IndexItem::Kind;

namespace {

// Answers each save-path request synchronously with `answer` and records each proposed name; when
// `answer` is empty, done gets std::nullopt.
class FakeChooser : public SavePathChooser {
public:
    std::optional<QString> answer;
    QStringList proposed;
    void chooseSavePath(const QString& proposedName, const QString&, const QStringList&,
                        std::function<void(std::optional<QString>)> done) override
    {
        proposed.append(proposedName);
        done(answer);
    }
};

// The column's size on screen; the bar widths, the scroll positions and the screenshots below are
// taken at this size.
constexpr QSize columnSize{314, 800};

// The model of a fixture, started, and the column over it on screen.
struct Column {
    // Members are built in declaration order: model, chooser, view, shown; chooser therefore
    // exists before view is given it, and shown is computed last, once view is built.
    explicit Column(ViewFixture& fixture)
        : model(fixture.start()), view(model, chooser), shown(ViewFixture::show(view, columnSize))
    {
    }
    AppModel& model;
    FakeChooser chooser;
    EntryListView view;
    bool shown;
};

// The refresh after an outside change, waited for.
bool refresh(AppModel& model)
{
    // True once refreshLibrary calls its completion, as AppTestSupport::await reports it.
    return AppTestSupport::await([&](std::function<void()> done) { model.refreshLibrary(done); });
}

// Text typed through the input method, as Chinese is.
void type(QWidget* field, const QString& text)
{
    // One committed input-method event, the route Chinese text takes, instead of separate key
    // presses.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

// The first-run content of the application, as a new library gets it.
void seedLibrary(ViewFixture& fixture)
{
    // A second store opened on the fixture's library path with the seed loader and the fixture's
    // clock writes the seed content there, which the Column's model later loads.
    DictionaryStore::Options options;
    options.clock = fixture.clock().clock();
    options.loadSeed = TestSupport::seedContent;
    DictionaryStore store(fixture.library().path(), true, options);
    // A failed QVERIFY here only returns from this helper; screenshots checks currentTestFailed
    // itself afterwards.
    QVERIFY(store.stats().entries > 0);
}

void trashEntry(DictionaryStore& store, const QString& id)
{
    // Trashed against the entry's current revision as "mcp", a write the model sees only after a
    // refresh.
    store.trash(id, store.entry(id).revision, QStringLiteral("mcp"));
}

QAction* action(MenuLabelButton* button, const QString& text)
{
    // The first action in the button's menu with exactly this text, or null.
    for (QAction* action : button->menu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The first row of the given kind, or an invalid index, which the tests use to check that a row is
// absent.
QModelIndex itemOf(IndexListView* list, Kind kind)
{
    EntryListModel* model = list->listModel();
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->item(i).kind == kind)
            return model->index(i);
    }
    return {};
}

void click(IndexListView* list, const QModelIndex& index)
{
    // Clicks the centre of the row's visual rect in viewport coordinates, so the row must lie in
    // the visible area.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// The library of the column tests: three entries, a collection of two more, one entry in the trash
// unless `emptyTrash`.
struct Library {
    QString collectionID;
};

// Three loose entries and two in a collection with a name and a subtitle; trashing "e002" leaves 3
// + 2 - 1 = 4 live entries, the count countAndFilter expects.
Library makeLibrary(ViewFixture& fixture, bool emptyTrash)
{
    DictionaryStore& store = fixture.direct();
    addEntries(store, 3);
    addEntries(store, 2, QStringLiteral("c"), QStringLiteral("认知科学读书会"), QStringLiteral("第一章：注意力与记忆"));
    if (!emptyTrash)
        trashEntry(store, QStringLiteral("e002"));
    // The library has a single collection, so the first one is it.
    return {store.collections(false).first().id};
}

}

class EntryListViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void situations_data()
    {
        // section is a storage key, except "collection", which is replaced by the library's
        // collection id; the last three flags say which parts must be visible.
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("emptyTrash");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("trashButton");
        QTest::addColumn<bool>("collectionBlock");
        QTest::addColumn<bool>("searchAndList");
        QTest::newRow("all") << u"all"_s << false << u"我的概念词典"_s << false << false << true;
        QTest::newRow("recent") << u"recent"_s << false << u"最近读过"_s << false << false << true;
        QTest::newRow("favorites") << u"favorites"_s << false << u"值得再读"_s << false << false << true;
        QTest::newRow("review") << u"review"_s << false << u"温故知新"_s << false << false << true;
        QTest::newRow("a collection") << u"collection"_s << false << u"认知科学读书会"_s << false << true << true;
        // A collection key that names no collection still shows a search box and a list, under the
        // heading "文章阅读集".
        QTest::newRow("a missing collection") << u"collection:gone"_s << false << u"文章阅读集"_s << false << false << true;
        QTest::newRow("trash with entries") << u"trash"_s << false << u"废纸篓"_s << true << false << true;
        QTest::newRow("empty trash") << u"trash"_s << true << u"废纸篓"_s << false << false << false;
    }

    // What the column shows in each section.
    void situations()
    {
        QFETCH(QString, section);
        QFETCH(bool, emptyTrash);
        QFETCH(QString, heading);
        QFETCH(bool, trashButton);
        QFETCH(bool, collectionBlock);
        QFETCH(bool, searchAndList);
        ViewFixture fixture;
        const Library library = makeLibrary(fixture, emptyTrash);
        Column column(fixture);
        QVERIFY(column.shown);
        AppModel& model = column.model;
        EntryListView& view = column.view;
        const LibrarySection target = section == u"collection" ? LibrarySection::collection(library.collectionID)
                                                               : LibrarySection::fromStorageKey(section);
        // afterReload waits for a reload, so it is called only when the section actually changes.
        if (target != model.section())
            QVERIFY(afterReload(model, [&] { model.setSection(target); }));

        QCOMPARE(view.heading()->text(), heading);
        QCOMPARE(view.emptyTrashButton()->isVisible(), trashButton);
        QCOMPARE(view.subtitle()->isVisible(), collectionBlock);
        QCOMPARE(view.pathStrip()->isVisible(), collectionBlock);
        QCOMPARE(view.searchBox()->isVisible(), searchAndList);
        QCOMPARE(view.countLabel()->isVisible(), searchAndList);
        QCOMPARE(view.list()->isVisible(), searchAndList);
        if (collectionBlock) {
            QCOMPARE(view.subtitle()->text(), QStringLiteral("第一章：注意力与记忆"));
            // The collection holds two entries, counted as learning units.
            QCOMPARE(view.countLabel()->text(), QStringLiteral("2 个学习单元"));
        }
        if (!searchAndList) {
            // The heading stays at the top; the rest of the column is empty space.
            QVERIFY(view.heading()->mapTo(&view, QPoint(0, 0)).y() < 120);
        }
        // The shot is named after the data tag, with spaces turned into hyphens.
        ViewTestSupport::saveShot(view, QStringLiteral("index-section-") + QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    void pathWindow_data()
    {
        // count entries, position the selected one or -1; first and last bound the expected window
        // of positions.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("position");  // -1: nothing selected
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");      // -1 with `first`: no bars
        // Ten entries fit the 24-bar window, so every position is shown.
        QTest::newRow("ten, position 5") << 10 << 5 << 0 << 9;
        QTest::newRow("hundred, nothing selected") << 100 << -1 << 0 << 23;
        QTest::newRow("hundred, position 12") << 100 << 12 << 0 << 23;
        // With 100 entries the window holds 24 positions and keeps 12 before the selection when it
        // can: position 12 gives 0..23, position 13 gives 1..24, and position 50 gives 38..61.
        QTest::newRow("hundred, position 13") << 100 << 13 << 1 << 24;
        QTest::newRow("hundred, position 50") << 100 << 50 << 38 << 61;
        // Near the end the window is pushed back to fit: position 95 would need 83..106, so it
        // becomes 76..99.
        QTest::newRow("hundred, position 95") << 100 << 95 << 76 << 99;
        QTest::newRow("none") << 0 << -1 << 0 << -1;
    }

    void pathWindow()
    {
        QFETCH(int, count);
        QFETCH(int, position);
        QFETCH(int, first);
        QFETCH(int, last);
        QList<qsizetype> expected;
        for (int p = first; p <= last; ++p)
            expected.append(p);
        // -1 becomes nullopt, meaning nothing selected.
        QCOMPARE(::pathWindow(count, position < 0 ? std::nullopt : std::optional<qsizetype>(position)), expected);
    }

    // The strip around the selection: 24 bars sharing the width, the selected one marked, each naming
    // its place and selecting its entry. A collection whose entries are all in the trash has no bars but
    // keeps its subtitle.
    void pathStrip()
    {
        ViewFixture fixture;
        // Thirty entries in one collection, more than the 24 bars can show.
        const QStringList ids = addEntries(fixture.direct(), 30, QStringLiteral("c"), QStringLiteral("长读集"), QString());
        const QString collectionID = fixture.direct().collections(false).first().id;
        Column column(fixture);
        QVERIFY(column.shown);
        AppModel& model = column.model;
        EntryListView& view = column.view;
        QVERIFY(afterReload(model, [&] { model.setSection(LibrarySection::collection(collectionID)); }));
        // Position 20 would give 8..31 but only 0..29 exist, so the window is 6..29; the first bar
        // is position 6, named "学习单元 7" with a one-based number.
        model.select(ids.at(20));

        const QList<PathBar*> bars = view.pathStrip()->bars();
        QCOMPARE(bars.size(), 24);
        QCOMPARE(bars.first()->position(), 6);
        QCOMPARE(ViewTestSupport::toolTipShown(bars.first()), PlainText::toolTip(QStringLiteral("学习单元 7")));
        QCOMPARE(bars.first()->accessibleName(), QStringLiteral("前往学习单元 7"));
        for (PathBar* bar : bars) {
            QCOMPARE(bar->isCurrent(), bar->position() == 20);
            QVERIFY(std::abs(bar->width() - bars.first()->width()) <= 1);
            QCOMPARE(bar->height(), PathStrip::height);
        }
        // QRect::right() is inclusive, so subtracting it plus one gives the 3-pixel gap between
        // bars.
        QCOMPARE(bars.at(1)->x() - bars.at(0)->geometry().right() - 1, 3);
        // The last bar ends on the strip's right edge, so the bars fill the whole width.
        QCOMPARE(bars.last()->geometry().right(), view.pathStrip()->width() - 1);
        ViewTestSupport::saveShot(view, QStringLiteral("index-collection-strip"));

        // The window follows the selection: position 8 has eight bars before it.
        QTest::mouseClick(bars.at(2), Qt::LeftButton);
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.at(8)));
        QCOMPARE(view.pathStrip()->bars().first()->position(), 0);
        QVERIFY(view.pathStrip()->bars().at(8)->isCurrent());

        // With every member in the trash, a refresh leaves no bars while the subtitle stays.
        for (const QString& id : ids)
            trashEntry(fixture.direct(), id);
        QVERIFY(refresh(model));
        QVERIFY(view.pathStrip()->bars().isEmpty());
        QVERIFY(view.subtitle()->isVisible());
    }

    // "清空废纸篓…": Return and Escape cancel, even with the focus on "永久删除"; the question counts the
    // whole trash and follows it; "永久删除" empties all of it, whatever the search shows.
    void emptyTrashConfirmation()
    {
        ViewFixture fixture;
        // Five entries, three of them trashed.
        const QStringList ids = addEntries(fixture.direct(), 5);
        for (int i = 0; i < 3; ++i)
            trashEntry(fixture.direct(), ids.at(i));
        Column column(fixture);
        QVERIFY(column.shown);
        AppModel& model = column.model;
        EntryListView& view = column.view;
        QVERIFY(afterReload(model, [&] {
            model.setSection(LibrarySection::trash());
            // The search narrows the trash list to one row, while the question must still count
            // all three trashed entries.
            model.setSearch(QStringLiteral("词e001"));
        }));
        QCOMPARE(model.entries().size(), 1);

        {
            // The button is disabled while the model saves, and enabled again once the probe is
            // gone.
            AppModelProbe saving(model, AppModelProbe::Flag::Saving);
            QVERIFY(!view.emptyTrashButton()->isEnabled());
        }
        QVERIFY(view.emptyTrashButton()->isEnabled());

        // Clicks the button and returns the confirmation once its window is exposed, or null.
        const auto open = [&] {
            QTest::mouseClick(view.emptyTrashButton(), Qt::LeftButton);
            EmptyTrashConfirmation* box = view.confirmation();
            return box && QTest::qWaitForWindowExposed(box) ? box : nullptr;
        };
        EmptyTrashConfirmation* box = open();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("清空废纸篓？"));
        QVERIFY(box->informativeText().contains(QStringLiteral("全部 3 个词条")));
        // Cancel is the default button, so Return in the box cancels.
        QCOMPARE(box->defaultButton(), box->cancelButton());
        ViewTestSupport::saveShot(view, QStringLiteral("index-trash"));
        ViewTestSupport::saveShot(*box, QStringLiteral("index-trash-confirmation"));

        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(!view.confirmation());
        box = open();
        QVERIFY(box);
        QTest::keyClick(box, Qt::Key_Escape);
        QTRY_VERIFY(!view.confirmation());
        box = open();
        QVERIFY(box);
        // Even with focus on "永久删除", Return and Enter cancel: the box closes, no save starts, and
        // the trash still holds 3.
        box->purgeButton()->setFocus();
        QTest::keyClick(box->purgeButton(), Qt::Key_Return);
        QTest::keyClick(box->purgeButton(), Qt::Key_Enter);
        QTRY_VERIFY(!view.confirmation());
        AppTestSupport::idle(100);
        QVERIFY(!model.isSaving());
        QCOMPARE(fixture.direct().stats().trash, 3);

        box = open();
        QVERIFY(box);
        // A fourth entry is trashed while the box is open; after the refresh the text reads 4.
        trashEntry(fixture.direct(), ids.at(3));
        QVERIFY(refresh(model));
        QVERIFY(box->informativeText().contains(QStringLiteral("全部 4 个词条")));
        AppTestSupport::ToastLog toasts(model);
        QTest::mouseClick(box->purgeButton(), Qt::LeftButton);
        QTRY_COMPARE(fixture.direct().stats().trash, 0);
        // The toast counts the 4 purged entries.
        QTRY_COMPARE(toasts.texts(), QStringList{QStringLiteral("已永久删除 4 个词条")});
        QVERIFY(settle(model));
        // With the trash empty, the button and the list hide; of the 5 entries, 5 - 4 = 1 stays
        // live.
        QVERIFY(!view.emptyTrashButton()->isVisible());
        QVERIFY(!view.list()->isVisible());
        QCOMPARE(fixture.direct().stats().entries, 1);
    }

    // The count reads "正在查找…" while a load runs and groups its digits; in a collection it counts
    // learning units. The filter's label follows the model; "全部学习状态" clears the filter.
    void countAndFilter()
    {
        ViewFixture fixture;
        makeLibrary(fixture, false);
        Column column(fixture);
        QVERIFY(column.shown);
        AppModel& model = column.model;
        EntryListView& view = column.view;
        // 3 loose + 2 collection entries - 1 trashed = 4.
        QCOMPARE(view.countLabel()->text(), QStringLiteral("4 个词条"));
        {
            // The count label shows "正在查找…" only while the probe holds the model in loading.
            AppModelProbe loading(model, AppModelProbe::Flag::Loading);
            QCOMPARE(view.countLabel()->text(), QStringLiteral("正在查找…"));
            ViewTestSupport::saveShot(view, QStringLiteral("index-loading"));
        }
        // Digits are grouped by thousands with commas, 12345 becoming "12,345"; a true last
        // argument counts "学习单元" instead of "词条".
        QCOMPARE(EntryListView::countText(false, 12345, false), QStringLiteral("12,345 个词条"));
        QCOMPARE(EntryListView::countText(false, 1234567, true), QStringLiteral("1,234,567 个学习单元"));

        MenuLabelButton* filter = view.filterButton();
        QCOMPARE(filter->label(), QStringLiteral("全部状态"));
        QCOMPARE(ViewTestSupport::toolTipShown(filter), PlainText::toolTip(QStringLiteral("筛选学习状态")));
        QStringList items;
        for (QAction* item : filter->menu()->actions())
            items.append(item->text());
        QCOMPARE(items, (QStringList{u"全部学习状态"_s, u"还没学过"_s, u"正在理解"_s, u"能讲明白"_s}));
        filter->menu()->popup(filter->mapToGlobal(QPoint(0, filter->height())));
        QVERIFY(QTest::qWaitForWindowExposed(filter->menu()));
        ViewTestSupport::saveShot(*filter->menu(), QStringLiteral("index-filter-menu"));
        filter->menu()->hide();
        // No entry of this library is at "正在理解", so the filtered count is 0.
        QVERIFY(afterReload(model, [&] { action(filter, QStringLiteral("正在理解"))->trigger(); }));
        QCOMPARE(model.masteryFilter(), std::optional<Mastery>(Mastery::Learning));
        QCOMPARE(filter->label(), QStringLiteral("正在理解"));
        QCOMPARE(view.countLabel()->text(), QStringLiteral("0 个词条"));
        // "全部学习状态" sets the model's filter back to none and the label back to "全部状态".
        action(filter, QStringLiteral("全部学习状态"))->trigger();
        QCOMPARE(model.masteryFilter(), std::nullopt);
        QCOMPARE(filter->label(), QStringLiteral("全部状态"));
    }

    // Typing searches at once; the hint and the clear button swap (spaces count as text); the model's
    // own changes show in the field.
    void searchBox()
    {
        ViewFixture fixture;
        addEntries(fixture.direct(), 3);
        Column column(fixture);
        QVERIFY(column.shown);
        AppModel& model = column.model;
        EntryListView& view = column.view;
        SearchField* box = view.searchBox();
        QLineEdit* field = box->lineEdit();
        QCOMPARE(field->accessibleName(), QStringLiteral("搜索词条"));
        QCOMPARE(field->placeholderText(), QStringLiteral("找一个概念…"));
        QCOMPARE(box->hintLabel()->text(), QStringLiteral("Ctrl+F"));
        QVERIFY(box->hintLabel()->isVisible() && !box->clearButton()->isVisible());

        // Two spaces count as search text: the model keeps them untrimmed and the clear button
        // replaces the hint.
        QTest::keyClicks(field, QStringLiteral("  "));
        QCOMPARE(model.search(), QStringLiteral("  "));
        QVERIFY(!box->hintLabel()->isVisible() && box->clearButton()->isVisible());
        QCOMPARE(ViewTestSupport::toolTipShown(box->clearButton()), PlainText::toolTip(QStringLiteral("清空搜索")));
        QTest::mouseClick(box->clearButton(), Qt::LeftButton);
        QCOMPARE(model.search(), QString());
        QCOMPARE(field->text(), QString());
        QVERIFY(box->hintLabel()->isVisible());

        // Typed through the input method, and searched at once.
        type(field, QStringLiteral("词e00"));
        QCOMPARE(model.search(), QStringLiteral("词e00"));
        // Changing the section clears the search, and the field follows.
        model.setSection(LibrarySection::favorites());
        QCOMPARE(field->text(), QString());
        QVERIFY(box->hintLabel()->isVisible());
        QVERIFY(afterReload(model, [&] {
            model.setSection(LibrarySection::all());
            model.setSearch(QStringLiteral("没有这个词"));
        }));
        // A search set by the model itself appears in the field.
        QCOMPARE(field->text(), QStringLiteral("没有这个词"));
        ViewTestSupport::saveShot(view, QStringLiteral("index-no-match"));
    }

    // The search command focuses the field, except in the empty trash, where it has none: neither then
    // nor when outside changes show the field later.
    void searchCommandFocus()
    {
        ViewFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        Column column(fixture);
        QVERIFY(column.shown);
        AppModel& model = column.model;
        EntryListView& view = column.view;
        // The window must be active for the search command's focus to land.
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QLineEdit* field = view.searchBox()->lineEdit();

        model.searchEntries();
        QTRY_VERIFY(field->hasFocus());
        view.list()->setFocus();
        QVERIFY(!field->hasFocus());

        QVERIFY(afterReload(model, [&] { model.setSection(LibrarySection::trash()); }));
        QVERIFY(!field->isVisible());
        // The command given while the field is hidden must not leave focus pending: once a refresh
        // shows the field again, it still lacks focus.
        model.searchEntries();
        // Short idle waits give queued focus events time to arrive before the checks.
        AppTestSupport::idle(50);
        trashEntry(fixture.direct(), ids.first());
        QVERIFY(refresh(model));
        QTRY_VERIFY(field->isVisible());
        AppTestSupport::idle(50);
        QVERIFY(!field->hasFocus());
    }

    // The header's actions: import, the two exports through the chooser, refresh, new entry.
    void libraryActions()
    {
        ViewFixture fixture;
        addEntries(fixture.direct(), 2);
        Column column(fixture);
        QVERIFY(column.shown);
        AppModel& model = column.model;
        EntryListView& view = column.view;
        MenuLabelButton* actions = view.actionsButton();
        QCOMPARE(ViewTestSupport::toolTipShown(actions), PlainText::toolTip(QStringLiteral("词库操作")));
        QCOMPARE(actions->accessibleName(), QStringLiteral("词库操作"));
        // The actions button is 28 by 28 pixels.
        QCOMPARE(actions->size(), QSize(28, 28));
        QStringList items;
        for (QAction* item : actions->menu()->actions())
            items.append(item->isSeparator() ? QStringLiteral("—") : item->text());
        QCOMPARE(items, (QStringList{u"导入笔记"_s, u"导出 JSON 备份"_s, u"导出 Markdown"_s, u"—"_s, u"刷新词库"_s}));
        actions->menu()->popup(actions->mapToGlobal(QPoint(0, actions->height())));
        QVERIFY(QTest::qWaitForWindowExposed(actions->menu()));
        ViewTestSupport::saveShot(*actions->menu(), QStringLiteral("index-actions-menu"));
        actions->menu()->hide();

        action(actions, QStringLiteral("导入笔记"))->trigger();
        // Import only asks the model to present the import view.
        QVERIFY(model.importPresented());

        QTemporaryDir folder;
        // The export path lies in a temporary folder; the toast names only the file name.
        column.chooser.answer = folder.filePath(QStringLiteral("备份.json"));
        AppTestSupport::ToastLog toasts(model);
        action(actions, QStringLiteral("导出 JSON 备份"))->trigger();
        QTRY_COMPARE(toasts.texts(), QStringList{QStringLiteral("已导出到 备份.json")});
        QVERIFY(QFile::exists(*column.chooser.answer));
        // With no answer, the Markdown export gets no path and only its proposed name is recorded,
        // after the JSON one.
        column.chooser.answer.reset();
        action(actions, QStringLiteral("导出 Markdown"))->trigger();
        QCOMPARE(column.chooser.proposed, (QStringList{u"岚页词库备份.json"_s, u"岚页概念词典.md"_s}));

        // Refreshing starts exactly one load, counted from here.
        AppTestSupport::LoadCounter loads(model);
        action(actions, QStringLiteral("刷新词库"))->trigger();
        QTRY_COMPARE(loads.count(), 1);
        QVERIFY(settle(model));

        QuietIconButton* newEntry = view.newEntryButton();
        QCOMPARE(newEntry->label(), QStringLiteral("新建词条"));
        // An entry is set as being edited first; the new-entry button clears it and presents the
        // editor, so the sheet opens blank.
        model.setEditingEntry(model.selectedEntry());
        QVERIFY(model.editingEntry());
        QTest::mouseClick(newEntry, Qt::LeftButton);
        QVERIFY(model.editorPresented());
        QVERIFY(!model.editingEntry());
    }

    // The list drives the model: a click selects, "再加载 60 个" appends and keeps the selection,
    // "查看前 60 个" loads from the start and selects its first row; both wait while a load runs.
    void pagesAndSelection()
    {
        ViewFixture fixture;
        // 150 entries at 60 per page: the first page holds 60, with a More row and no Previous
        // row.
        const QStringList ids = addEntries(fixture.direct(), 150);
        Column column(fixture);
        QVERIFY(column.shown);
        AppModel& model = column.model;
        EntryListView& view = column.view;
        IndexListView* list = view.list();
        QCOMPARE(model.entries().size(), 60);
        QVERIFY(!itemOf(list, Kind::Previous).isValid());

        click(list, list->listModel()->index(int(*list->listModel()->itemOfEntry(ids.at(3)))));
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.at(3)));
        {
            // While loading, the More row is disabled and reads "正在加载…"; the click is ignored, and
            // 60 entries stay loaded.
            AppModelProbe loading(model, AppModelProbe::Flag::Loading);
            QVERIFY(!(itemOf(list, Kind::More).flags() & Qt::ItemIsEnabled));
            QCOMPARE(itemOf(list, Kind::More).data().toString(), QStringLiteral("正在加载…"));
            click(list, itemOf(list, Kind::More));
        }
        QCOMPARE(model.entries().size(), 60);
        QCOMPARE(itemOf(list, Kind::More).data().toString(), QStringLiteral("再加载 60 个"));
        // Pressed at the end of the list, far below the selection: the new rows come in below, where
        // the user is, and the list does not go back to the selection.
        QScrollBar* bar = list->verticalScrollBar();
        bar->setValue(bar->maximum());
        const int atTheEnd = bar->value();
        click(list, itemOf(list, Kind::More));
        QVERIFY(settle(model));
        QCOMPARE(model.entries().size(), 120);
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.at(3)));
        QCOMPARE(bar->value(), atTheEnd);
        // The first row of the appended page is visible in the viewport.
        const QString firstNew = model.entries().at(60).id;
        QVERIFY(list->viewport()->rect().intersects(
            list->visualRect(list->listModel()->index(int(*list->listModel()->itemOfEntry(firstNew))))));

        // Loading from offset 60 gives rows 60..119 of 150, so both the Previous and the More rows
        // exist.
        QVERIFY(AppTestSupport::loadFrom(model, 60));
        QCOMPARE(model.pageOffset(), 60);
        QVERIFY(itemOf(list, Kind::Previous).isValid());
        QVERIFY(itemOf(list, Kind::More).isValid());
        ViewTestSupport::saveShot(view, QStringLiteral("index-previous"));
        {
            AppModelProbe loading(model, AppModelProbe::Flag::Loading);
            QVERIFY(!(itemOf(list, Kind::Previous).flags() & Qt::ItemIsEnabled));
        }
        // Previous reloads from offset 0 and selects the first entry.
        click(list, itemOf(list, Kind::Previous));
        QVERIFY(settle(model));
        QCOMPARE(model.pageOffset(), 0);
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.first()));
        QVERIFY(!itemOf(list, Kind::Previous).isValid());
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        ViewTestSupport::saveShot(view, QStringLiteral("index-more"));
    }

    // The selection is scrolled into view as the model moves it; an outside edit that reloads the same
    // rows keeps the list where the user left it, to the pixel.
    void scrollingWithTheModel()
    {
        ViewFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 60);
        Column column(fixture);
        QVERIFY(column.shown);
        AppModel& model = column.model;
        EntryListView& view = column.view;
        IndexListView* list = view.list();
        QScrollBar* bar = list->verticalScrollBar();
        QCOMPARE(bar->value(), 0);

        // Scrolling to the selection moves only as far as needed: the row's bottom sits on the
        // viewport's last pixel.
        model.select(ids.at(40));
        const QRect selected = list->visualRect(list->listModel()->index(int(*list->listModel()->itemOfEntry(ids.at(40)))));
        QCOMPARE(selected.bottom(), list->viewport()->height() - 1);
        // Scrolled up by 137 pixels to an offset that scrolling to the selection would not
        // produce.
        bar->setValue(bar->value() - 137);
        const int offset = bar->value();

        const Entry edited = fixture.direct().entry(ids.at(38));
        EntryPatch patch;
        patch.summary = QStringLiteral("外面改过的解释");
        // An outside edit of a loaded row; the refresh reloads the same rows, and the offset must
        // stay to the pixel.
        fixture.direct().update(ids.at(38), patch, edited.revision, QStringLiteral("mcp"));
        QVERIFY(refresh(model));
        QCOMPARE(model.entries().at(38).summary, QStringLiteral("外面改过的解释"));
        QCOMPARE(bar->value(), offset);

        // Selecting an id that is not in the loaded page leaves the scroll position alone.
        model.select(QStringLiteral("not-loaded"));
        QCOMPARE(bar->value(), offset);
    }

    // Screens of a real library, light and dark.
    void screenshots()
    {
        ViewFixture fixture;
        seedLibrary(fixture);
        // seedLibrary's QVERIFY only returns from the helper, so the test stops here when seeding
        // failed.
        if (QTest::currentTestFailed())
            return;
        Column column(fixture);
        QVERIFY(column.shown);
        AppModel& model = column.model;
        EntryListView& view = column.view;
        QVERIFY(settle(model));
        ViewTestSupport::saveShot(view, QStringLiteral("index-all"));
        const QList<ReadingCollection> collections = model.collections();
        QVERIFY(!collections.isEmpty());
        QVERIFY(afterReload(model, [&] { model.setSection(LibrarySection::collection(collections.first().id)); }));
        // The third entry of the first collection is selected, so the shot shows the strip around
        // a selection.
        model.select(collections.first().entryIDs.at(2));
        ViewTestSupport::saveShot(view, QStringLiteral("index-collection"));
        QVERIFY(afterReload(model, [&] { model.setSection(LibrarySection::review()); }));
        ViewTestSupport::saveShot(view, QStringLiteral("index-review"));
    }
};

QTEST_MAIN(EntryListViewTest)
#include "tst_entry_list_view.moc"
