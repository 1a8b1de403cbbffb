// What a screen reader gets of the window's scroll areas: the name, and as children the viewport, each
// shown scroll bar and the shown corner widget, in Qt's order, and nothing for an index past them. A reader
// reads the child count, then each child by index while the window goes on: here the content gets shorter
// in between (the last rating finishes the review, the agent shortens the entry being read, a refusal
// gives way to a shorter one), the scroll bar hides, and the reader asks for the index it counted last.
#include "ShrinkingContentTools.h"
#include "ViewTestSupport.h"
#include "ui/common/AccessibleScrollArea.h"
#include "ui/tools/HistoryView.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <limits>
#include <memory>

using ViewTestSupport::ViewFixture;
using namespace ShrinkingContentTools;

namespace {

// What the reader gets for each index: `expected`, and with `pastTheEnd` nothing for -1 and the indexes
// after them.
void checkChildren(QAccessibleInterface* area, const QWidgetList& expected, bool pastTheEnd)
{
    QCOMPARE(area->role(), QAccessible::Client);
    QCOMPARE(area->childCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QAccessibleInterface* child = area->child(i);
        QVERIFY(child);
        QCOMPARE(child->object(), expected.at(i));
        QCOMPARE(area->indexOfChild(child), i);
        QCOMPARE(child->parent(), area);
        const QRect rect = child->rect();
        QCOMPARE(area->childAt(rect.center().x(), rect.center().y()), child);
    }
    if (!pastTheEnd)
        return;
    for (int index : {-1, int(expected.size()), int(expected.size()) + 1, std::numeric_limits<int>::max()})
        QVERIFY2(!area->child(index), qPrintable(QString::number(index)));
    const QRect whole = area->rect();
    QVERIFY(!area->childAt(whole.left() - 100, whole.top() - 100));
}

// The viewport and the vertical scroll bar, while it is shown.
QWidgetList shownChildren(QAbstractScrollArea* scroll)
{
    QWidgetList children{scroll->viewport()};
    if (scroll->verticalScrollBar()->isVisible())
        children.append(scroll->verticalScrollBar()->parentWidget());
    return children;
}

enum class Kind { Plain, Capped };

}

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Shrink)

class AccessibleScrollAreasTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void childrenInQtsOrder_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("scroll area") << Kind::Plain;
        QTest::newRow("capped scroll area") << Kind::Capped;
    }

    // A scroll area with both scroll bars and a corner widget: the reader gets its name and, in Qt's
    // order, the viewport, the horizontal and the vertical scroll bar and the corner; as they hide, they
    // leave the list, and the indexes they held give nothing.
    void childrenInQtsOrder()
    {
        QFETCH(Kind, kind);
        // As the main window does before it makes any scroll area.
        AccessibleScrollArea::install();
        auto* content = new QLabel(QStringLiteral("熵"));
        content->setMinimumSize(2000, 2000);
        std::unique_ptr<QScrollArea> scroll;
        if (kind == Kind::Capped) {
            scroll = std::make_unique<CappedScrollArea>(content, 100);
        } else {
            scroll = std::make_unique<QScrollArea>();
            scroll->setWidget(content);
        }
        scroll->setAccessibleName(QStringLiteral("历史版本"));
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* corner = new QWidget;
        scroll->setCornerWidget(corner);
        QVERIFY(ViewFixture::show(*scroll, {300, 200}));

        QAccessibleInterface* area = QAccessible::queryAccessibleInterface(scroll.get());
        QVERIFY(area);
        QCOMPARE(area->text(QAccessible::Name), QStringLiteral("历史版本"));
        QWidget* horizontal = scroll->horizontalScrollBar()->parentWidget();
        QWidget* vertical = scroll->verticalScrollBar()->parentWidget();
        checkChildren(area, {scroll->viewport(), horizontal, vertical, corner}, true);

        corner->hide();
        QVERIFY(!area->child(3));
        checkChildren(area, {scroll->viewport(), horizontal, vertical}, true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(!area->child(2));
        checkChildren(area, {scroll->viewport(), vertical}, true);
    }

    void shrinkWhileCounted_data()
    {
        QTest::addColumn<Shrink>("shrink");
        QTest::newRow("review pane, the last rating") << Shrink::ReviewFinishes;
        QTest::newRow("reading pane, the agent shortens the entry") << Shrink::ReadingPane;
        QTest::newRow("import sheet, a shorter refusal") << Shrink::ImportRefusal;
    }

    // The reader counts the children of a scroll area of the window, the content gets shorter and the
    // scroll bar hides: the index it counted last gives nothing, and so does every index past the end.
    void shrinkWhileCounted()
    {
        QFETCH(Shrink, shrink);
        LongEntryWindow scene(shrink);
        QVERIFY(scene.show());
        QAbstractScrollArea* scroll = showLong(shrink, scene.window);
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        QAccessibleInterface* area = QAccessible::queryAccessibleInterface(scroll);
        QVERIFY(area);
        // The past-the-end indexes are asked once the content has shrunk, the counted ones now.
        checkChildren(area, shownChildren(scroll), false);
        const int counted = area->childCount();
        QCOMPARE(counted, 2);

        QVERIFY(shorten(shrink, scene.window, scene.fixture.direct()));
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
        QVERIFY(!area->child(counted - 1));
        checkChildren(area, shownChildren(scroll), true);
    }

    void sheetsKeepingTheirScrollBar_data()
    {
        QTest::addColumn<bool>("history");
        QTest::newRow("editor sheet") << false;
        QTest::newRow("history sheet") << true;
    }

    // The sheets whose scroll bar stays: nothing past the children shown.
    void sheetsKeepingTheirScrollBar()
    {
        QFETCH(bool, history);
        ViewFixture fixture;
        DictionaryStore& store = fixture.direct();
        Entry entry = store.create(longEntry(u"a"_qs, u"熵"_qs), u"desktop"_qs);
        for (int version = 2; history && version <= 30; ++version) {
            EntryPatch patch;
            patch.summary = u"第 %1 版解释。"_qs.arg(version);
            entry = store.update(entry.id, patch, entry.revision, u"mcp"_qs);
        }
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(ShellTestSupport::settled(model) && model.selectedEntry());
        if (history)
            model.setHistoryPresented(true);
        else
            model.editSelected();
        QDialog* sheet = nullptr;
        QTRY_VERIFY((sheet = window.workspace()->sheets()->current()));
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QAbstractScrollArea* scroll = sheet->findChild<QScrollArea*>();
        if (auto* historySheet = qobject_cast<HistoryView*>(sheet)) {
            QTRY_VERIFY(!historySheet->isLoading());
            scroll = historySheet->scrollArea();
        }
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        QAccessibleInterface* area = QAccessible::queryAccessibleInterface(scroll);
        QVERIFY(area);
        QCOMPARE(area->text(QAccessible::Name), scroll->accessibleName());
        checkChildren(area, shownChildren(scroll), true);
    }
};

QTEST_MAIN(AccessibleScrollAreasTest)
#include "tst_accessible_scroll_areas.moc"
