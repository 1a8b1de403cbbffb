// The relation picker of the entry editor: the debounced search, dropping stale results, failures, the
// offered rows, adding and removing relations, the chip titles it knows and the ones it cannot.
#include "EditorTestSupport.h"
#include "ui/common/ConceptFlowLayout.h"
#include "ui/common/PlainText.h"
#include "ui/editor/RelationCandidateRow.h"
#include "ui/editor/RelationChip.h"
#include "ui/editor/RelationPicker.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace EditorTestSupport;
using AppTestSupport::ModelFixture;
using ViewTestSupport::ViewFixture;

namespace {

const QString agent = u"mcp"_s;

QStringList rowIDs(const RelationPicker* picker)
{
    QStringList ids;
    for (const RelationCandidateRow* row : picker->rows())
        ids.append(row->id());
    return ids;
}

QStringList chipTitles(const RelationPicker* picker)
{
    QStringList titles;
    for (const RelationChip* chip : picker->chips())
        titles.append(chip->title());
    return titles;
}


// Replaces the search text as the user does (select all, then type).
void search(RelationPicker* picker, const QString& text)
{
    picker->searchField()->selectAll();
    type(picker->searchField(), text);
}

// Empties the search field with the keyboard.
void clearSearch(RelationPicker* picker)
{
    picker->searchField()->selectAll();
    QTest::keyClick(picker->searchField(), Qt::Key_Backspace);
}

// A new-entry sheet over a library of 12 entries ("词e000" to "词e011"), its picker, and the searches the
// picker starts.
struct PickerOverLibrary {
    ViewFixture fixture;
    QStringList ids = AppTestSupport::addEntries(fixture.direct(), 12);
    AppModel& model = fixture.start();
    OpenSheet sheet{model};
    QPointer<RelationPicker> picker = sheet->relationPicker();
    QSignalSpy started{picker.data(), &RelationPicker::searchStarted};
};

// An entry stored with the given relations.
Entry storeRelated(DictionaryStore& store, const QString& title, const QStringList& related)
{
    EntryDraft draft = TestSupport::draft(title);
    draft.relatedIDs = related;
    return store.create(draft, agent);
}

}

class RelationPickerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Keystrokes less than 160 ms apart give one search, 160 ms after the last, with the text as typed.
    // The keystrokes come with no event handled between them, so the wait cannot end between them however
    // busy the machine is; and timers end in the order of their deadlines, so a wait of 160 ms that the
    // test starts just before the last keystroke ends before the search starts.
    void searchesOnceTheTypingPauses()
    {
        PickerOverLibrary ui;
        QVERIFY(ui.sheet.shown());
        RelationPicker* picker = ui.picker;
        QSignalSpy& started = ui.started;
        AppTestSupport::EventOrder order(RelationPicker::searchDelayMs, u"160 ms"_s);
        connect(picker, &RelationPicker::searchStarted, &order, [&order](const QString& text) { order.append(text); });

        type(picker->searchField(), u"词"_s);
        type(picker->searchField(), u"e"_s);
        order.startWait();
        type(picker->searchField(), u"0"_s);
        QCOMPARE(started.size(), 0);
        QTRY_COMPARE(order.events().size(), 2);
        QCOMPARE(order.events(), (QStringList{u"160 ms"_s, u"词e0"_s}));
        QTRY_COMPARE(rowIDs(picker), (QStringList{u"e000"_s, u"e001"_s, u"e002"_s, u"e003"_s, u"e004"_s, u"e005"_s,
                                                  u"e006"_s, u"e007"_s}));
        AppTestSupport::idle(RelationPicker::searchDelayMs + 100);
        QCOMPARE(started.size(), 1);
    }

    // A query of spaces goes to the library as typed and lists the first entries in title order, without
    // the entry being edited and the ones already related.
    void blankQueryListsEntries()
    {
        ViewFixture fixture;
        const QStringList ids = AppTestSupport::addEntries(fixture.direct(), 12);
        EntryPatch patch;
        patch.relatedIDs = QStringList{ids[1]};
        const Entry self = fixture.direct().update(ids[0], patch, fixture.direct().entry(ids[0]).revision, agent);
        AppModel& model = fixture.start();
        OpenSheet sheet(model, self);
        QVERIFY(sheet.shown());
        RelationPicker* picker = sheet->relationPicker();
        QSignalSpy started(picker, &RelationPicker::searchStarted);

        type(picker->searchField(), u"   "_s);
        QTRY_COMPARE(started.size(), 1);
        QCOMPARE(started.first().first().toString(), u"   "_s);
        QTRY_COMPARE(rowIDs(picker), ids.mid(2, 6));
        QCOMPARE(picker->candidates().size(), 8);
    }

    // Emptying the field clears the rows at once without asking the library, and the result of the
    // search still running is dropped.
    void clearingDropsTheRows()
    {
        PickerOverLibrary ui;
        QVERIFY(ui.sheet.shown());
        RelationPicker* picker = ui.picker;
        QSignalSpy& started = ui.started;
        type(picker->searchField(), u"词e00"_s);
        QTRY_COMPARE(picker->rows().size(), 8);

        // Cleared while the next search is on its way to the library.
        connect(picker, &RelationPicker::searchStarted, picker, [picker] { clearSearch(picker); },
                Qt::SingleShotConnection);
        type(picker->searchField(), u"1"_s);
        QTRY_COMPARE(started.size(), 2);
        QCOMPARE(picker->query(), QString());
        QVERIFY(picker->rows().isEmpty());
        QVERIFY(picker->candidates().isEmpty());
        AppTestSupport::idle(RelationPicker::searchDelayMs + 200);
        QVERIFY(picker->candidates().isEmpty());
        QVERIFY(picker->rows().isEmpty());
        QCOMPARE(started.size(), 2);
    }

    // A refused search (a trimmed text of more than 256 characters) changes nothing: the rows of the
    // previous search stay.
    void failedSearchKeepsTheRows()
    {
        PickerOverLibrary ui;
        QVERIFY(ui.sheet.shown());
        RelationPicker* picker = ui.picker;
        QSignalSpy& started = ui.started;
        search(picker, u"词e01"_s);
        QTRY_COMPARE(rowIDs(picker), (QStringList{u"e010"_s, u"e011"_s}));

        search(picker, QString(257, u'长'));
        QTRY_COMPARE(started.size(), 2);
        AppTestSupport::idle(300);
        QCOMPARE(rowIDs(picker), (QStringList{u"e010"_s, u"e011"_s}));
        QVERIFY(!ui.model.error());
    }

    // Adding a row puts its chip last with its title, empties the field and hides the rows; removing a
    // chip whose id occurs twice removes both.
    void addsAndRemovesRelations()
    {
        ViewFixture fixture;
        const QStringList ids = AppTestSupport::addEntries(fixture.direct(), 12);
        const Entry entry = storeRelated(fixture.direct(), u"主词条"_s, {ids[5]});
        AppModel& model = fixture.start();
        model.select(entry.id);
        QTRY_COMPARE(model.relatedEntries().size(), 1);
        Entry twice = *model.selectedEntry();
        twice.content.relatedIDs = {ids[5], ids[9], ids[5]};
        OpenSheet sheet(model, twice);
        QVERIFY(sheet.shown());
        RelationPicker* picker = sheet->relationPicker();
        QCOMPARE(chipTitles(picker), (QStringList{u"词e005"_s, u"已关联概念"_s, u"词e005"_s}));

        search(picker, u"词e00"_s);
        QTRY_COMPARE(rowIDs(picker), (QStringList{ids[0], ids[1], ids[2], ids[3], ids[4], ids[6], ids[7]}));
        QTest::mouseClick(picker->rows().at(3), Qt::LeftButton);
        QCOMPARE(sheet->draft().relatedIDs, (QStringList{ids[5], ids[9], ids[5], ids[3]}));
        QCOMPARE(chipTitles(picker), (QStringList{u"词e005"_s, u"已关联概念"_s, u"词e005"_s, u"词e003"_s}));
        QCOMPARE(picker->searchField()->text(), QString());
        QVERIFY(picker->rows().isEmpty());
        QVERIFY(picker->searchField()->hasFocus());

        QTest::mouseClick(picker->chips().at(2)->removeButton(), Qt::LeftButton);
        QCOMPARE(sheet->draft().relatedIDs, (QStringList{ids[9], ids[3]}));
        QCOMPARE(chipTitles(picker), (QStringList{u"已关联概念"_s, u"词e003"_s}));

        // The relation without a known title gets one once it is added again from a search.
        QTest::mouseClick(picker->chips().at(0)->removeButton(), Qt::LeftButton);
        search(picker, u"词e009"_s);
        QTRY_COMPARE(rowIDs(picker), QStringList{ids[9]});
        QTest::mouseClick(picker->rows().first(), Qt::LeftButton);
        QCOMPARE(chipTitles(picker), (QStringList{u"词e003"_s, u"词e009"_s}));

        QTest::mouseClick(picker->chips().at(0)->removeButton(), Qt::LeftButton);
        QTest::mouseClick(picker->chips().at(0)->removeButton(), Qt::LeftButton);
        QVERIFY(sheet->draft().relatedIDs.isEmpty());
        QVERIFY(picker->chips().isEmpty());
        QTRY_VERIFY(!picker->findChild<ConceptFlowLayout*>()->parentWidget()->isVisible());
    }

    // Relations the picker cannot name (to an entry in the trash, or not among the selection's related
    // entries) show "已关联概念" and are saved as they are.
    void keepsRelationsItCannotName()
    {
        ViewFixture fixture;
        const Entry live = fixture.direct().create(TestSupport::draft(u"活着的"_s), agent);
        Entry trashed = fixture.direct().create(TestSupport::draft(u"扔掉的"_s), agent);
        const Entry entry = storeRelated(fixture.direct(), u"主词条"_s, {live.id, trashed.id});
        trashed = fixture.direct().trash(trashed.id, trashed.revision, agent);
        AppModel& model = fixture.start();
        model.select(entry.id);
        QTRY_COMPARE(model.relatedEntries().size(), 1);
        OpenSheet sheet(model, *model.selectedEntry());
        QVERIFY(sheet.shown());
        QStringList titles = chipTitles(sheet->relationPicker());
        titles.sort();
        QCOMPARE(titles, (QStringList{u"已关联概念"_s, u"活着的"_s}));

        NoteEditor* summary = textField(sheet.editor(), u"一句话懂了"_s);
        summary->moveCursor(QTextCursor::End);
        type(summary, u"补充。"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet->isVisible());
        QCOMPARE(fixture.direct().entry(entry.id).content.relatedIDs, entry.content.relatedIDs);
    }

    // A search result that arrives after the sheet closed does nothing.
    void resultAfterClosingDoesNothing_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("closed") << false;
        QTest::newRow("closed and deleted") << true;
    }
    void resultAfterClosingDoesNothing()
    {
        QFETCH(bool, deleted);
        PickerOverLibrary ui;
        QVERIFY(ui.sheet.shown());
        QPointer<RelationPicker> picker = ui.picker;
        QSignalSpy& started = ui.started;
        QPointer<EntryEditor> editor = ui.sheet.editor();
        connect(picker, &RelationPicker::searchStarted, picker, [editor, deleted] {
            editor->reject();
            if (deleted)
                editor->deleteLater();
        });
        type(picker->searchField(), u"词e0"_s);
        QTRY_COMPARE(started.size(), 1);
        QTRY_VERIFY(!editor || !editor->isVisible());
        QTRY_VERIFY(!deleted || !picker);
        // Time for the search's result to arrive.
        AppTestSupport::idle(200);
        if (deleted)
            return;
        QVERIFY(picker->candidates().isEmpty());
        QVERIFY(picker->rows().isEmpty());
    }

    // Without an open library nothing is searched and nothing is offered.
    void withoutALibraryNothingIsSearched()
    {
        ViewFixture fixture;
        AppModel& model = fixture.model();
        OpenSheet sheet(model);
        QVERIFY(sheet.shown());
        RelationPicker* picker = sheet->relationPicker();
        QSignalSpy started(picker, &RelationPicker::searchStarted);
        type(picker->searchField(), u"词"_s);
        AppTestSupport::idle(RelationPicker::searchDelayMs + 100);
        QCOMPARE(started.size(), 0);
        QVERIFY(picker->rows().isEmpty());
    }

    // A title longer than the row is cut at its end on one line; the chip keeps the height of one line.
    // Shots of the picker with chips and rows.
    void chipsAndRowsLook()
    {
        ViewFixture fixture;
        const QStringList ids = AppTestSupport::addEntries(fixture.direct(), 12);
        const Entry longTitle = fixture.direct().create(TestSupport::draft(QString(120, u'长') + u"<b>&amp;</b>"_s), agent);
        const Entry marked = fixture.direct().create(TestSupport::draft(u"A & <b>B</b>"_s), agent);
        const Entry entry = storeRelated(fixture.direct(), u"主词条 & <i>标记</i>"_s, {ids[0], longTitle.id, marked.id});
        AppModel& model = fixture.start();
        model.select(entry.id);
        QTRY_COMPARE(model.relatedEntries().size(), 3);
        OpenSheet sheet(model, *model.selectedEntry());
        QVERIFY(sheet.shown());
        RelationPicker* picker = sheet->relationPicker();
        search(picker, u"词e01"_s);
        QTRY_COMPARE(picker->rows().size(), 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        sheet->findChild<QScrollArea*>()->ensureWidgetVisible(picker, 0, 20);

        const QList<RelationChip*> chips = picker->chips();
        QCOMPARE(chips.size(), 3);
        const auto chip = [&chips](const QString& id) {
            return *std::find_if(chips.begin(), chips.end(), [&id](RelationChip* chip) { return chip->id() == id; });
        };
        RelationChip* cut = chip(longTitle.id);
        RelationChip* whole = chip(ids[0]);
        QCOMPARE(chip(marked.id)->shownTitle(), u"A & <b>B</b>"_s);
        QCOMPARE(chip(marked.id)->accessibleName(), u"A & <b>B</b>"_s);
        QCOMPARE(cut->title(), longTitle.title());
        QVERIFY(cut->isTitleElided());
        QVERIFY(cut->shownTitle().endsWith(u'…'));
        QVERIFY(cut->geometry().right() <= picker->width());
        QCOMPARE(cut->height(), whole->height());
        QVERIFY(!whole->isTitleElided());
        QCOMPARE(whole->shownTitle(), u"词e000"_s);
        QCOMPARE(ViewTestSupport::toolTipShown(whole->removeButton()), PlainText::toolTip(u"移除关联"_s));
        QCOMPARE(picker->rows().first()->title(), u"词e010"_s);
        ViewTestSupport::saveShot(*sheet.editor(), u"entry-editor-relations"_s);
    }
};

QTEST_MAIN(RelationPickerTest)
#include "tst_relation_picker.moc"
