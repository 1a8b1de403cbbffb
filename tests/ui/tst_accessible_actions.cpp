// The window driven as a screen reader or voice control drives it, through the accessibility interface
// and no mouse: every control and row offers the action a user expects, under a role that says what it
// is, and that action does what a click does.
#include "ReadingPaneTestTools.h"
#include "ShellTestSupport.h"
#include "ViewTestSupport.h"
#include "ui/review/RatingButton.h"
#include "ui/review/ReviewCard.h"
#include "ui/shell/MainWindow.h"

#include <QAccessible>
#include <QTest>

using namespace ReadingPaneTestTools;
using ViewTestSupport::ViewFixture;

namespace {

// The kinds of control a row of actions() drives; actions() branches on it twice, first to put the
// window in the state where the control is shown, then to choose what a press must change.
enum class Control { Section, EntryRow, CollectionRow, Chip, Disclosure, Rating };

// The shown interfaces under `root` of `role` named `name`, depth first.
void collect(QAccessibleInterface* root, QAccessible::Role role, const QString& name, QList<QAccessibleInterface*>& found)
{
    // A hidden interface ends its whole branch, so a control with the same role and name on a page
    // that is not shown is never counted; a null or invalid interface ends the branch the same
    // way.
    if (!root || !root->isValid() || root->state().invisible)
        return;
    // A match needs both the role and the exact Name text; the walk still goes on into a match's
    // children, so nested matches are collected as well.
    if (root->role() == role && root->text(QAccessible::Name) == name)
        found.append(root);
    for (int i = 0; i < root->childCount(); ++i)
        collect(root->child(i), role, name, found);
}

QAccessibleInterface* findOne(QWidget& window, QAccessible::Role role, const QString& name)
{
    QList<QAccessibleInterface*> found;
    collect(QAccessible::queryAccessibleInterface(&window), role, name, found);
    // Null both when nothing matches and when two or more do, so a QTRY_VERIFY around findOne
    // waits until exactly one shown control has that role and name.
    return found.size() == 1 ? found.first() : nullptr;
}

// The one library every row starts from: three full entries (熵 relates to the other two) and a
// reading collection of two.
struct Library {
    // The entries are written through fixture.direct() before a test calls start(); c comes last
    // because its relations take the ids that the calls for a and b returned.
    Library()
    {
        a = addFullEntry(fixture.direct(), QStringLiteral("a"), QStringLiteral("热力学"));
        b = addFullEntry(fixture.direct(), QStringLiteral("b"), QStringLiteral("信息论"));
        c = addFullEntry(fixture.direct(), QStringLiteral("c"), QStringLiteral("熵"), {a, b});
        // Two entries under one title give the single collection row, whose name in actions_data
        // is this title followed by the count 2.
        AppTestSupport::addEntries(fixture.direct(), 2, QStringLiteral("k"), QStringLiteral("读过的文章"));
    }
    ViewFixture fixture;
    QString a, b, c;
};

}

// QTest::addColumn and QFETCH can carry only registered meta types, so both enums are declared
// here.
Q_DECLARE_METATYPE(Control)
Q_DECLARE_METATYPE(QAccessible::Role)

class AccessibleActionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // target holds a section storage key, an entry id, a rating index, or nothing where the press
    // has no target of its own; the rating rows have no name because it is read from the rating
    // button at run time.
    void actions_data()
    {
        QTest::addColumn<Control>("control");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");

        using enum Control;
        QTest::newRow("section 全部词条") << Section << QAccessible::PageTab << QStringLiteral("全部词条") << "all";
        QTest::newRow("section 最近读过") << Section << QAccessible::PageTab << QStringLiteral("最近读过") << "recent";
        QTest::newRow("section 值得再读") << Section << QAccessible::PageTab << QStringLiteral("值得再读") << "favorites";
        QTest::newRow("section 温故知新") << Section << QAccessible::PageTab << QStringLiteral("温故知新") << "review";
        QTest::newRow("section 废纸篓") << Section << QAccessible::PageTab << QStringLiteral("废纸篓") << "trash";
        QTest::newRow("entry row") << EntryRow << QAccessible::ListItem << QStringLiteral("热力学") << "a";
        QTest::newRow("collection row")
            << CollectionRow << QAccessible::ListItem << QStringLiteral("读过的文章，2 个学习单元") << "";
        QTest::newRow("chip") << Chip << QAccessible::Button << QStringLiteral("信息论") << "b";
        QTest::newRow("disclosure 再深一层") << Disclosure << QAccessible::Button << QStringLiteral("再深一层") << "";
        QTest::newRow("disclosure 来自哪里") << Disclosure << QAccessible::Button << QStringLiteral("来自哪里") << "";
        QTest::newRow("rating 0") << Rating << QAccessible::Button << QString() << "0";
        QTest::newRow("rating 1") << Rating << QAccessible::Button << QString() << "1";
        QTest::newRow("rating 2") << Rating << QAccessible::Button << QString() << "2";
    }

    // Found by role and name in the window's accessible tree, the control offers "Press" (never
    // "Toggle"), and pressing it selects the section or the entry, opens the collection, opens and
    // closes the disclosure, or rates.
    void actions()
    {
        QFETCH(Control, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QString, target);

        // Each data row builds its own library, model and window, so a press in one row leaves
        // nothing for the next.
        Library library;
        AppModel& model = library.fixture.start();
        // The "all" row first moves the model to the trash, so the section after the press can
        // equal "all" only if the press acted.
        if (control == Control::Section && target == QLatin1String("all"))
            model.setSection(LibrarySection::trash());
        // Rating buttons exist only in the review section, so it is chosen before the window is
        // built.
        if (control == Control::Rating)
            model.setSection(LibrarySection::review());
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(ShellTestSupport::settled(model));
        // Chips and disclosures belong to c's reading pane; the chip named after a, c's first
        // relation, shows the pane has filled in.
        if (control == Control::Chip || control == Control::Disclosure) {
            QVERIFY(selectAndWait(model, library.c));
            QTRY_VERIFY(findOne(window, QAccessible::Button, QStringLiteral("热力学")));
        }
        if (control == Control::Rating) {
            // The rating buttons appear only once the answer is shown, so the reveal button is
            // pressed through accessibility too, and the test waits until it is gone.
            QAccessibleInterface* reveal = findOne(window, QAccessible::Button, QStringLiteral("看看解释"));
            QVERIFY(reveal);
            reveal->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTRY_VERIFY(!findOne(window, QAccessible::Button, QStringLiteral("看看解释")));
            auto* review = window.findChild<ReviewCard*>();
            QVERIFY(review);
            // The row's target, read as a number, picks the rating button, and its own accessible
            // name becomes the name searched for.
            name = review->ratingButton(target.toInt())->accessibleName();
            QTRY_VERIFY(findOne(window, role, name));
        }

        QAccessibleInterface* accessible = findOne(window, role, name);
        QVERIFY2(accessible, qPrintable(name));
        QAccessibleActionInterface* actions = accessible->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        // Every press goes through the action interface, never a click, so the test proves what
        // assistive technology can do.
        const auto press = [&] { actions->doAction(QAccessibleActionInterface::pressAction()); };

        switch (control) {
        case Control::Section:
            press();
            QTRY_COMPARE(model.section(), LibrarySection::fromStorageKey(target));
            // The tab reports the selection as selected, not as a checked state, and is not
            // checkable.
            QVERIFY(accessible->state().selected);
            QVERIFY(!accessible->state().checkable);
            break;
        case Control::EntryRow:
            // The row starts unselected, so a selected state afterwards comes from the press.
            QVERIFY(!accessible->state().selected);
            press();
            QTRY_COMPARE(model.selectedID(), std::optional<QString>(target));
            // Selecting can rebuild the list and invalidate the row's interface; the state is then
            // read from a new lookup by the same role and name.
            QTRY_VERIFY(accessible->isValid() ? accessible->state().selected
                                              : findOne(window, role, name)->state().selected);
            break;
        case Control::CollectionRow: {
            // The id is read before the press; value(0) gives an empty id if the list of
            // collections is empty.
            const QString id = model.collections().value(0).id;
            press();
            QTRY_COMPARE(model.section(), LibrarySection::collection(id));
            // While the sidebar rebuilds, the lookup can be null, so the null check comes first in
            // the same retried condition.
            QTRY_VERIFY(findOne(window, role, name) && findOne(window, role, name)->state().selected);
            break;
        }
        case Control::Chip:
            press();
            QTRY_COMPARE(model.selectedID(), std::optional<QString>(target));
            break;
        case Control::Disclosure:
            // Two presses: the first must expand and report the expanded Value text, the second
            // collapse it again, so the control works both ways.
            QVERIFY(!accessible->state().expanded);
            press();
            QTRY_VERIFY(accessible->state().expanded);
            QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("已展开"));
            press();
            QTRY_VERIFY(!accessible->state().expanded);
            QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("已收起"));
            break;
        case Control::Rating:
            // The count starts at 0 and must reach exactly 1, so one press rates once.
            QCOMPARE(model.reviewedThisSession(), 0);
            press();
            QTRY_COMPARE(model.reviewedThisSession(), 1);
            break;
        }
    }

    // No row or control of the window is a check box whose "Toggle" would change nothing: every button,
    // tab and list row that can be pressed offers "Press".
    void everyPressableOffersPress()
    {
        Library library;
        AppModel& model = library.fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(ShellTestSupport::settled(model));
        // Selecting c brings the chips and disclosures into the tree; the wait on a's chip makes
        // sure they are there before the walk.
        QVERIFY(selectAndWait(model, library.c));
        QTRY_VERIFY(findOne(window, QAccessible::Button, QStringLiteral("热力学")));

        QStringList wrong;
        int pressable = 0;
        // A std::function lets the lambda call itself for each child; faults are gathered rather
        // than failing at the first, so one run lists them all.
        std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* node) {
            if (!node || !node->isValid() || node->state().invisible)
                return;
            const QAccessible::Role role = node->role();
            const QStringList names = node->actionInterface() ? node->actionInterface()->actionNames() : QStringList();
            const QString label = node->text(QAccessible::Name);
            // Any check box is a fault, whatever its state.
            if (role == QAccessible::CheckBox)
                wrong.append(QStringLiteral("check box: ") + label);
            // Disabled buttons, tabs and rows need not offer Press, but the name check below holds
            // for them too.
            if ((role == QAccessible::Button || role == QAccessible::PageTab || role == QAccessible::ListItem)
                && !node->state().disabled) {
                ++pressable;
                if (!names.contains(QAccessibleActionInterface::pressAction()))
                    wrong.append(QStringLiteral("no Press: ") + label);
            }
            if (label.isEmpty() && (role == QAccessible::Button || role == QAccessible::PageTab || role == QAccessible::ListItem))
                wrong.append(QStringLiteral("no name, role ") + QString::number(role));
            for (int i = 0; i < node->childCount(); ++i)
                visit(node->child(i));
        };
        visit(QAccessible::queryAccessibleInterface(&window));
        // Comparing with an empty list prints every fault found when the test fails.
        QCOMPARE(wrong, QStringList());
        // The five sections, the entry and collection rows, the chips, the disclosures and the header.
        QVERIFY(pressable > 15);
    }
};

QTEST_MAIN(AccessibleActionsTest)
#include "tst_accessible_actions.moc"
