// What a screen reader gets of the window's scroll areas: the viewport and each shown scroll bar, in
// Qt's order, and nothing for an index past them. A reader reads the child count, then each child by
// index while the window goes on: here the content gets shorter in between (the last rating finishes
// the review, the agent shortens the entry being read, a refusal gives way to a shorter one), the scroll
// bar hides, and the reader asks for the index it counted last.
#include "ShellTestSupport.h"
#include "ShrinkingContentTools.h"
#include "ViewTestSupport.h"
#include "ui/common/CappedScrollArea.h"
#include "ui/reading/EntryDetailView.h"
#include "ui/review/RatingButton.h"
#include "ui/review/ReviewCard.h"
#include "ui/review/ReviewView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SheetHost.h"
#include "ui/tools/HistoryView.h"

#include <QAccessible>
#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <limits>

using ViewTestSupport::ViewFixture;
using namespace ShrinkingContentTools;

namespace {

enum class Where { ReviewFinishes, ReadingShortened, RefusalShortened, EditorSheet, HistorySheet };

// What the reader gets for each index: the viewport, the shown scroll bar's container, and with
// `pastTheEnd` nothing for -1 and the indexes after them.
void checkChildren(QAccessibleInterface* area, QAbstractScrollArea* scroll, bool barShown, bool pastTheEnd)
{
    QCOMPARE(area->role(), QAccessible::Client);
    QWidgetList expected{scroll->viewport()};
    if (barShown)
        expected.append(scroll->verticalScrollBar()->parentWidget());
    QCOMPARE(area->childCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QAccessibleInterface* child = area->child(i);
        QVERIFY(child);
        QCOMPARE(child->object(), expected.at(i));
        QCOMPARE(area->indexOfChild(child), i);
    }
    if (!pastTheEnd)
        return;
    for (int index : {-1, int(expected.size()), int(expected.size()) + 1, std::numeric_limits<int>::max()})
        QVERIFY2(!area->child(index), qPrintable(QString::number(index)));
    const QRect viewport(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
    QAccessibleInterface* atCentre = area->childAt(viewport.center().x(), viewport.center().y());
    QVERIFY(atCentre);
    QCOMPARE(atCentre->object(), scroll->viewport());
    QVERIFY(!area->childAt(viewport.left() - 100, viewport.top() - 100));
}

}

Q_DECLARE_METATYPE(Where)

class AccessibleScrollAreasTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void childrenAskedPastTheEnd_data()
    {
        QTest::addColumn<Where>("where");
        QTest::newRow("review pane, the last rating") << Where::ReviewFinishes;
        QTest::newRow("reading pane, the agent shortens the entry") << Where::ReadingShortened;
        QTest::newRow("import sheet, a shorter refusal") << Where::RefusalShortened;
        QTest::newRow("editor sheet") << Where::EditorSheet;
        QTest::newRow("history sheet") << Where::HistorySheet;
    }

    // Before and after the content shrinks, the reader gets the children shown and nothing past them;
    // the index it counted before the scroll bar hid gives nothing.
    void childrenAskedPastTheEnd()
    {
        QFETCH(Where, where);
        ViewFixture fixture;
        DictionaryStore& store = fixture.direct();
        Entry entry = store.create(longEntry(u"a"_qs, u"熵"_qs), u"desktop"_qs);
        if (where == Where::HistorySheet) {
            for (int version = 2; version <= 30; ++version) {
                EntryPatch patch;
                patch.summary = u"第 %1 版解释。"_qs.arg(version);
                entry = store.update(entry.id, patch, entry.revision, u"mcp"_qs);
            }
        }
        AppModel& model = fixture.start();
        if (where == Where::ReviewFinishes)
            model.setSection(LibrarySection::review());
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(ShellTestSupport::settled(model) && model.selectedEntry());

        QAbstractScrollArea* scroll = nullptr;
        QDialog* sheet = nullptr;
        switch (where) {
        case Where::ReviewFinishes: {
            ReviewCard* card = nullptr;
            QTRY_VERIFY((card = shownChild<ReviewCard>(&window)) && card->revealButton()->isVisible());
            card->revealButton()->click();
            scroll = shownChild<ReviewView>(&window)->findChild<QScrollArea*>();
            break;
        }
        case Where::ReadingShortened: {
            EntryDetailView* pane = nullptr;
            QTRY_VERIFY((pane = shownChild<EntryDetailView>(&window)));
            scroll = pane->scrollArea();
            break;
        }
        case Where::RefusalShortened:
            model.setImportPresented(true);
            break;
        case Where::EditorSheet:
            model.editSelected();
            break;
        case Where::HistorySheet:
            model.setHistoryPresented(true);
            break;
        }
        if (!scroll) {
            QTRY_VERIFY((sheet = window.workspace()->sheets()->current()));
            QVERIFY(QTest::qWaitForWindowExposed(sheet));
        }
        if (auto* import = qobject_cast<ImportView*>(sheet)) {
            QVERIFY(previewNotes(import, refusedNotes(60)));
            scroll = import->issueArea();
        } else if (auto* history = qobject_cast<HistoryView*>(sheet)) {
            QTRY_VERIFY(!history->isLoading());
            scroll = history->scrollArea();
        } else if (sheet) {
            scroll = sheet->findChild<QScrollArea*>();
        }
        QVERIFY(scroll);
        QScrollBar* bar = scroll->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());

        QAccessibleInterface* area = QAccessible::queryAccessibleInterface(scroll);
        QVERIFY(area);
        const bool shrinks = where != Where::EditorSheet && where != Where::HistorySheet;
        // Where the content shrinks, the indexes past the end are asked once it has.
        checkChildren(area, scroll, true, !shrinks);
        if (QTest::currentTestFailed() || !shrinks)
            return;
        const int counted = area->childCount();

        switch (where) {
        case Where::ReviewFinishes:
            shownChild<ReviewCard>(&window)->ratingButton(2)->click();
            QTRY_VERIFY(ShellTestSupport::settled(model) && !model.selectedEntry());
            break;
        case Where::ReadingShortened: {
            const QString analogy = shortenAnalogy(store, entry.id);
            QTRY_COMPARE(model.selectedEntry()->content.analogy, analogy);
            break;
        }
        case Where::RefusalShortened:
            QVERIFY(previewNotes(qobject_cast<ImportView*>(sheet), refusedNotes(1)));
            break;
        default:
            break;
        }
        QTRY_VERIFY(!bar->isVisible());
        QVERIFY(!area->child(counted - 1));
        checkChildren(area, scroll, false, true);
    }
};

QTEST_MAIN(AccessibleScrollAreasTest)
#include "tst_accessible_scroll_areas.moc"
