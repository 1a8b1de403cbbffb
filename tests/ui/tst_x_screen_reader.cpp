// A screen reader's session on a real X server: Qt's AT-SPI bridge on (a session bus, the accessibility
// bus, QT_LINUX_ACCESSIBILITY_ALWAYS_ON) and a reader that listens to every event and reads the window's
// accessible tree without pause, while the index list changes under it: searches typed into the field
// (with real keys, which the bridge routes through the registry, and with an input method's commits),
// section switches, a collection opened, pages loaded and stepped back by the reader's own presses, an
// agent's writes, sheets closed, toasts and the working indicator. A read or an event that reaches a
// destroyed object ends the run under the sanitizers; after every step the reader hears the list the
// model shows. The reader also asks every object of the window, the review pane and a sheet for its
// children by index, at and past the count it read, before and after the content shrinks under it, and
// reads every object's description.
#include "AtSpiReader.h"
#include "RealKeys.h"
#include "ShellTestSupport.h"
#include "ShrinkingContentTools.h"
#include "ViewTestSupport.h"
#include "ui/common/SearchField.h"
#include "ui/common/SymbolButton.h"
#include "ui/common/WorkingIndicator.h"
#include "ui/list/EntryListView.h"
#include "ui/list/IndexListView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SheetHost.h"
#include "ui/shell/ToastOverlay.h"
#include "ui/sidebar/NavRow.h"
#include "ui/sidebar/SidebarView.h"

#include <QAccessible>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using ViewTestSupport::ViewFixture;
using namespace ShellTestSupport;
using namespace ShrinkingContentTools;

namespace {

enum class Change { Searches, Sections, PagesAndAgent, Sheets, Alerts };

EntryListView* indexColumn(MainWindow& window)
{
    return qobject_cast<EntryListView*>(window.pane(MainWindow::Pane::Index));
}

SidebarView* sidebar(MainWindow& window)
{
    return qobject_cast<SidebarView*>(window.pane(MainWindow::Pane::Sidebar));
}

// How the reader's last read of the list differs from what the model shows (the entries' titles in
// order, only the selected entry's row selected); empty when it does not.
QString misread(const AtSpiReader::ListRead& read, const AppModel& model)
{
    QStringList titles;
    QStringList selected;
    for (const AtSpiReader::Row& row : read.rows) {
        if (row.role != QLatin1String("list item"))
            continue;
        titles.append(row.name);
        if (row.selected)
            selected.append(row.name);
    }
    QStringList expected;
    QStringList expectedSelected;
    for (const EntrySummary& entry : model.entries()) {
        expected.append(entry.title);
        if (entry.id == model.selectedID())
            expectedSelected.append(entry.title);
    }
    if (titles != expected)
        return QStringLiteral("rows read: %1\nrows shown: %2").arg(titles.join(u'|'), expected.join(u'|'));
    if (selected != expectedSelected)
        return QStringLiteral("selected read: %1, shown: %2").arg(selected.join(u'|'), expectedSelected.join(u'|'));
    return {};
}

// Waits until a round of the reader that began after the call has read the list as the model, settled,
// shows it.
[[nodiscard]] bool readsList(const AtSpiReader& reader, AppModel& model, QString* difference)
{
    if (!AppTestSupport::settle(model)) {
        *difference = QStringLiteral("the model never settled");
        return false;
    }
    const quint64 after = reader.rounds() + 1;
    const bool read = ViewFixture::waitUntil(
        [&] {
            const AtSpiReader::ListRead last = reader.lastList();
            return last.round > after && settled(model) && misread(last, model).isEmpty();
        },
        waitMs);
    if (!read) {
        const AtSpiReader::ListRead last = reader.lastList();
        *difference =
            QStringLiteral("round %1 of %2: %3").arg(last.round).arg(reader.rounds()).arg(misread(last, model));
    }
    return read;
}

// What the reader was given past the end of an object's children, one line each. Qt's tool buttons name
// their popup menu as their first child while they count none: a real object, and not ours to change.
QString namedPastTheEnd(const AtSpiReader::IndexAnswers& answers)
{
    QStringList lines;
    for (const AtSpiReader::PastTheEnd& named : answers.pastTheEnd) {
        if (named.role == QLatin1String("button menu") && named.index == 0 && named.count == 0
            && named.childRole == QLatin1String("popup menu"))
            continue;
        lines.append(QStringLiteral("%1 (%2): child %3 (%4) of %5")
                         .arg(named.path, named.role)
                         .arg(named.index)
                         .arg(named.childRole)
                         .arg(named.count));
    }
    return lines.join(u'\n');
}

// The objects whose description a screen reader would read out with markup, or that says nothing their
// name does not, one line each; empty when there are none.
QString misdescribed(const QList<AtSpiReader::Counted>& objects)
{
    static const QRegularExpression markup(QStringLiteral("<[a-zA-Z/!]"));
    QStringList lines;
    for (const AtSpiReader::Counted& object : objects) {
        if (!object.description.isEmpty()
            && (object.description.contains(markup) || object.name.contains(object.description)))
            lines.append(QStringLiteral("%1 (%2) \"%3\": \"%4\"").arg(object.path, object.role, object.name, object.description));
    }
    return lines.join(u'\n');
}

// Lets the reader finish `rounds` more rounds (each walks the tree or reads the list while the window
// goes on with its events).
[[nodiscard]] bool readRounds(const AtSpiReader& reader, quint64 rounds)
{
    const quint64 target = reader.rounds() + rounds;
    return ViewFixture::waitUntil([&] { return reader.rounds() >= target; }, waitMs);
}

// Activates the window and puts the focus in the search field.
[[nodiscard]] bool focusSearch(MainWindow& window)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    QLineEdit* field = indexColumn(window)->searchBox()->lineEdit();
    field->setFocus(Qt::OtherFocusReason);
    return ViewFixture::waitUntil([field] { return field->hasFocus(); });
}

// Replaces the search text as the user would: Latin letters with real keys, other text as an input
// method commits it.
[[nodiscard]] bool typeSearch(QLineEdit* field, const QString& text)
{
    field->selectAll();
    bool latin = true;
    for (QChar c : text)
        latin = latin && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'));
    if (!latin) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(field, &commit);
        return true;
    }
    for (QChar c : text) {
        const Qt::Key key = Qt::Key(Qt::Key_A + (c.toLower().unicode() - u'a'));
        if (!RealKeys::type(c.isUpper() ? Qt::SHIFT | key : QKeyCombination(key)))
            return false;
    }
    return true;
}

// Presses the list's row or button named `name` through the reader, as a screen reader's user does.
[[nodiscard]] bool pressThroughReader(AtSpiReader& reader, AppModel& model, const QString& name)
{
    if (!AppTestSupport::settle(model))
        return false;
    const quint64 presses = reader.presses();
    return afterReload(model, [&] { reader.press(name); })
        && ViewFixture::waitUntil([&] { return reader.presses() > presses; });
}

}

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Shrink)

class ScreenReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(RealKeys::available(), "needs an X server with XTest (run under xvfb-run)");
        QVERIFY2(qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"),
                 "needs QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 (run through CTest)");
        // The bridge warns of every call to an interface that is no longer valid (its widget going while
        // the reader held its path): the reader makes such calls on purpose.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.accessibility.atspi.warning=false"));
        QString error;
        m_busAddress = AtSpiReader::busAddress(&error);
        QVERIFY2(!m_busAddress.isEmpty(), qPrintable(error + QStringLiteral(" (run under dbus-run-session)")));
        // The bridge connects once the bus launcher has registered.
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), waitMs);
    }

    void listChangesWhileRead_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("searches") << Change::Searches;
        QTest::newRow("sections and a collection") << Change::Sections;
        QTest::newRow("an agent's writes and pages") << Change::PagesAndAgent;
        QTest::newRow("sheets") << Change::Sheets;
        QTest::newRow("toasts and working") << Change::Alerts;
    }

    void listChangesWhileRead()
    {
        QFETCH(Change, change);
        // The seed's entries and its collection.
        ViewFixture fixture(true);
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY_WITH_TIMEOUT(settled(model) && model.selectedEntry(), waitMs);

        AtSpiReader reader(m_busAddress,
                           AtSpiReader::pathOf(QAccessible::queryAccessibleInterface(indexColumn(window)->list())));
        QString error;
        QVERIFY2(reader.start(&error), qPrintable(error));
        QVERIFY2(readsList(reader, model, &error), qPrintable(error));

        switch (change) {
        case Change::Searches: {
            QVERIFY(focusSearch(window));
            QLineEdit* field = indexColumn(window)->searchBox()->lineEdit();
            for (const QString& text : {u"熵"_qs, u"成本"_qs, u"mc"_qs, u"Cost"_qs, u"经济学"_qs, u"p1"_qs}) {
                QVERIFY(typeSearch(field, text));
                QTRY_COMPARE_WITH_TIMEOUT(model.search(), text, waitMs);
                QVERIFY2(readsList(reader, model, &error), qPrintable(text + u": "_qs + error));
            }
            indexColumn(window)->searchBox()->clearButton()->click();
            QTRY_COMPARE_WITH_TIMEOUT(model.search(), QString(), waitMs);
            break;
        }
        case Change::Sections: {
            const QList<NavRow*> rows = sidebar(window)->navRows();
            QVERIFY(rows.size() >= 4);
            for (NavRow* row : rows) {
                if (row->isChecked())
                    continue;
                QVERIFY(afterReload(model, [row] { row->click(); }));
                QVERIFY2(readsList(reader, model, &error), qPrintable(row->accessibleName() + u": "_qs + error));
            }
            // The seed's collection, opened from the sidebar, and a step along it.
            QListView* collections = sidebar(window)->collectionList();
            QTRY_VERIFY_WITH_TIMEOUT(collections->model()->rowCount() > 0, waitMs);
            const QRect first = collections->visualRect(collections->model()->index(0, 0));
            QVERIFY(afterReload(model,
                                [&] { QTest::mouseClick(collections->viewport(), Qt::LeftButton, {}, first.center()); }));
            QVERIFY(model.section().isCollection());
            QVERIFY2(readsList(reader, model, &error), qPrintable(error));
            model.selectNext();
            QVERIFY2(readsList(reader, model, &error), qPrintable(error));
            QVERIFY(afterReload(model, [&] { rows.first()->click(); }));
            break;
        }
        case Change::PagesAndAgent: {
            // The agent adds more than two pages of entries, the reader loads them and steps back.
            DictionaryStore& agent = fixture.direct();
            const QStringList added = AppTestSupport::addEntries(agent, 130, QStringLiteral("p"));
            QTRY_VERIFY_WITH_TIMEOUT(model.total() == 140 && settled(model), waitMs);
            QVERIFY2(readsList(reader, model, &error), qPrintable(error));
            QVERIFY(pressThroughReader(reader, model, u"再加载 60 个"_qs));
            QTRY_COMPARE_WITH_TIMEOUT(model.entries().size(), 120, waitMs);
            QVERIFY2(readsList(reader, model, &error), qPrintable(error));
            QVERIFY(AppTestSupport::loadFrom(model, 80));
            QVERIFY2(readsList(reader, model, &error), qPrintable(error));
            QVERIFY(pressThroughReader(reader, model, u"查看前 60 个"_qs));
            QTRY_COMPARE_WITH_TIMEOUT(model.pageOffset(), 20, waitMs);
            QVERIFY2(readsList(reader, model, &error), qPrintable(error));
            // It renames the selected entry and takes its own entries away again.
            const Entry selected = agent.entry(*model.selectedID());
            EntryPatch patch;
            patch.title = QStringLiteral("外面改过的标题");
            agent.update(selected.id, patch, selected.revision, QStringLiteral("mcp"));
            QTRY_VERIFY_WITH_TIMEOUT(
                model.selectedEntry() && model.selectedEntry()->content.title == *patch.title && settled(model), waitMs);
            QVERIFY2(readsList(reader, model, &error), qPrintable(error));
            for (const QString& id : added)
                agent.trash(id, agent.entry(id).revision, QStringLiteral("mcp"));
            QTRY_VERIFY_WITH_TIMEOUT(model.total() == 10 && settled(model), waitMs);
            break;
        }
        case Change::Sheets: {
            SheetHost* sheets = window.workspace()->sheets();
            const std::function<void()> opens[] = {[&] { model.editSelected(); },
                                                   [&] { model.setImportPresented(true); }};
            for (const std::function<void()>& open : opens) {
                open();
                QTRY_VERIFY_WITH_TIMEOUT(sheets->current() && sheets->current()->isVisible(), waitMs);
                QVERIFY(readRounds(reader, 3));
                sheets->current()->reject();
                QTRY_VERIFY_WITH_TIMEOUT(!sheets->current(), waitMs);
                QVERIFY2(readsList(reader, model, &error), qPrintable(error));
            }
            break;
        }
        case Change::Alerts: {
            // Each trash shows the toast (which may be gone again before the list has settled).
            ToastOverlay* toast = window.workspace()->toast();
            int toastsShown = 0;
            connect(&model, &AppModel::toastChanged, toast, [&] { toastsShown += toast->isVisible() ? 1 : 0; });
            for (int i = 0; i < 2; ++i) {
                QVERIFY(afterReload(model, [&] { model.trashSelected(); }));
                QTRY_COMPARE_WITH_TIMEOUT(toastsShown, i + 1, waitMs);
                QVERIFY2(readsList(reader, model, &error), qPrintable(error));
                QTRY_VERIFY(!toast->isVisible());
            }
            // The working indicator appears for long work, and goes.
            WorkingIndicator* indicator = indexColumn(window)->emptyingIndicator();
            model.beginWork(AppModel::Work::EmptyingTrash);
            QTRY_VERIFY(indicator->isVisible());
            QVERIFY(readRounds(reader, 3));
            model.endWork(AppModel::Work::EmptyingTrash);
            QTRY_VERIFY(!indicator->isVisible());
            QVERIFY2(readsList(reader, model, &error), qPrintable(error));
            break;
        }
        }
        QVERIFY2(readsList(reader, model, &error), qPrintable(error));
        reader.stop();
        QCOMPARE(reader.timeouts(), quint64(0));
        qInfo("%llu rounds, %llu objects read, %llu calls answered, %llu events heard", reader.rounds(),
              reader.objectsRead(), reader.calls(), reader.eventsHeard());
    }

    void childrenAskedByIndex_data()
    {
        QTest::addColumn<Shrink>("shrink");
        QTest::newRow("library, the agent shortens the entry read") << Shrink::ReadingPane;
        QTest::newRow("review pane, the last rating") << Shrink::ReviewFinishes;
        QTest::newRow("import sheet, a shorter refusal") << Shrink::ImportRefusal;
    }

    // The reader counts the children of every object of the application (the main window and the sheet
    // open over it) and reads its description, plain text that says more than the name, or none; then
    // it asks each for the child before its count, at it and past it: nothing is named past the end. The content then shrinks while the reader reads the scroll area that holds it, round
    // after round, and its scroll bar hides; asked again by the counts read before, every object still
    // names nothing past its end.
    void childrenAskedByIndex()
    {
        QFETCH(Shrink, shrink);
        LongEntryWindow scene(shrink);
        QVERIFY(scene.show());
        QAbstractScrollArea* scroll = showLong(shrink, scene.window);
        QVERIFY(scroll);
        QTRY_VERIFY_WITH_TIMEOUT(scroll->verticalScrollBar()->isVisible(), waitMs);

        const QString scrollPath = AtSpiReader::pathOf(QAccessible::queryAccessibleInterface(scroll));
        AtSpiReader reader(m_busAddress, scrollPath);
        QString error;
        QVERIFY2(reader.start(&error), qPrintable(error));
        const QList<AtSpiReader::Counted> counted = reader.countTree();
        QVERIFY2(!counted.isEmpty(), "the walk through the tree did not finish in time");
        const auto area = std::find_if(counted.cbegin(), counted.cend(),
                                       [&](const AtSpiReader::Counted& object) { return object.path == scrollPath; });
        QVERIFY2(area != counted.cend(), "the walk never came to the scroll area");
        QCOMPARE(area->children, 2);
        const QString faults = misdescribed(counted);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        AtSpiReader::IndexAnswers answers = reader.askByIndex(counted);
        QCOMPARE(answers.countsNow.value(scrollPath, -1), 2);
        QCOMPARE(namedPastTheEnd(answers), QString());

        QVERIFY(shorten(shrink, scene.window, scene.fixture.direct()));
        QTRY_VERIFY_WITH_TIMEOUT(!scroll->verticalScrollBar()->isVisible(), waitMs);
        QVERIFY(readRounds(reader, 3));
        answers = reader.askByIndex(counted);
        QCOMPARE(answers.countsNow.value(scrollPath, -1), 1);
        QCOMPARE(namedPastTheEnd(answers), QString());
        reader.stop();
        QCOMPARE(reader.timeouts(), quint64(0));
        qInfo("%lld objects counted, %d asked by index, %llu rounds, %llu asked by index in the walk",
              qlonglong(counted.size()), answers.asked, reader.rounds(), reader.indexAsks());
    }

private:
    QString m_busAddress;
};

QTEST_MAIN(ScreenReaderTest)
#include "tst_x_screen_reader.moc"
