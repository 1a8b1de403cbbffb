// The reading pane: what it shows, its header bar and menu, its identity (a new revision keeps the
// pane, another entry or section makes a new one), copying the explanation, the source link, related
// chips, reading mode in the window, and its geometry.
#include "ReadingPaneTestTools.h"
#include "ui/common/ClickableDisclosure.h"
#include "ui/common/MenuLabelButton.h"
#include "ui/common/OneLineText.h"
#include "ui/common/QuietIconButton.h"
#include "ui/common/SelectableText.h"
#include "ui/common/TextButton.h"
#include "ui/reading/ConceptChip.h"
#include "ui/reading/EntryHeaderBar.h"
#include "ui/reading/ReadingButtons.h"
#include "ui/reading/ReadingColumn.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QSplitter>
#include <QWheelEvent>

#include <memory>

using namespace ReadingPaneTestTools;
using ViewTestSupport::ViewFixture;

namespace {

// Each call builds the more menu before reading its actions, so the list follows the header's
// state at that moment, as headerAndTrash relies on after switching reading mode and section. A
// separator becomes an em dash, so an expected list can show where the groups split.
QStringList menuTexts(EntryHeaderBar* header)
{
    header->buildMenu();
    QStringList texts;
    for (QAction* action : header->moreMenu()->actions())
        texts.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

// Builds the menu the same way as menuTexts, then triggers the first action whose text matches
// exactly. Separators carry no text, so they never match. If nothing matches, the test fails with
// the missing item's text.
void trigger(EntryHeaderBar* header, const QString& text)
{
    header->buildMenu();
    for (QAction* action : header->moreMenu()->actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no menu item ") + text));
}

}

// Each test builds its own ViewFixture, writes entries through fixture.direct() before
// fixture.start() hands out the model, and then drives the pane through a PaneWindow or the
// MainWindow. The waiting helpers are needed because the pane is made after a selection, not at
// once.
class ReadingPaneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every block of a full entry, with data shown as plain text, and the geometry of the column.
    void showsTheEntry()
    {
        ViewFixture fixture;
        const QString a = addFullEntry(fixture.direct(), QStringLiteral("a"), QStringLiteral("<b>热力学</b> & 统计"));
        const QString b = addFullEntry(fixture.direct(), QStringLiteral("b"), QStringLiteral("信息论"));
        // The last argument relates "c" to "a" and "b", which gives the pane two chips in that
        // order.
        const QString c = addFullEntry(fixture.direct(), QStringLiteral("c"), QStringLiteral("熵"), {a, b});
        AppModel& model = fixture.start();
        PaneWindow window(model);
        QVERIFY(window.show({1200, 900}));
        QVERIFY(selectAndWait(model, c));
        EntryDetailView* pane = waitForPane(window.host, c);
        QVERIFY(pane);
        // Chips can appear after the pane does, so this waits for both before anything is indexed
        // into.
        QTRY_COMPARE(pane->column()->chips().size(), 2);
        ReadingColumn* column = pane->column();
        QCOMPARE(column->titleText()->text(), QStringLiteral("熵"));
        QCOMPARE(column->summaryText()->text(), QStringLiteral("一句话解释：熵"));
        QVERIFY(column->titleText()->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(!column->trashNotice()->isVisible());
        QCOMPARE(column->chips()[0]->title(), QStringLiteral("<b>热力学</b> & 统计"));
        QCOMPARE(column->chips()[0]->accessibleName(), QStringLiteral("<b>热力学</b> & 统计"));
        QCOMPARE(pane->header()->contextText()->text(), QStringLiteral("物理"));
        // The position label belongs to collections only; collectionPosition checks the other
        // case.
        QVERIFY(!pane->header()->positionLabel()->isVisible());
        QCOMPARE(pane->noteCard()->editor()->height(), NoteCard::editorHeight);

        // The column: 700 wide plus its padding, centred in the scroll area's viewport.
        QWidget* viewport = pane->scrollArea()->viewport();
        const QRect columnRect(column->mapTo(viewport, QPoint(0, 0)), column->size());
        QCOMPARE(column->width(), ReadingColumn::maximumContentWidth + 80);
        QCOMPARE(column->summaryText()->width(), ReadingColumn::maximumContentWidth);
        // QRect::right() is left + width - 1, so the extra -1 gives the true right gap. For
        // example, with a viewport 1000 wide, a column 780 wide and a left gap of 110, right() is
        // 889 and the right gap is 110. A difference of one pixel is allowed for an odd remainder.
        QVERIFY(std::abs(columnRect.left() - (viewport->width() - columnRect.right() - 1)) <= 1);
        // The header: 30 from the sides, 24 above and 16 below its 30-pixel buttons.
        EntryHeaderBar* header = pane->header();
        QCOMPARE(header->readingModeButton()->geometry().topLeft(), QPoint(30, 24));
        // 24 above, 30 of button and 16 below make 70.
        QCOMPARE(header->height(), 24 + 30 + 16);
        // The same right() - 1 correction measures the gap between the more button and the
        // header's right edge.
        QCOMPARE(header->width() - header->moreButton()->geometry().right() - 1, 30);
        QCOMPARE(ViewTestSupport::toolTipShown(header->readingModeButton()).contains(QStringLiteral("专注阅读（Ctrl+Shift+L）")), true);
        QCOMPARE(header->previousButton()->accessibleName(), QStringLiteral("上一条（Ctrl+Up）"));
        QCOMPARE(header->nextButton()->accessibleName(), QStringLiteral("下一条（Ctrl+Down）"));
        // Both disclosures are opened so the saved shot shows their contents too.
        pane->column()->deeperDisclosure()->header()->click();
        pane->column()->sourceDisclosure()->header()->click();
        ViewTestSupport::saveShot(window.host, QStringLiteral("reading-entry"));

        // A chip opens its entry.
        column->chips()[1]->click();
        // Clicking the second chip must produce a pane for "b", the second related entry.
        QVERIFY(waitForPane(window.host, b));
    }

    // The shared rows supply the two columns fetched below: the width the window is shown at and
    // the width it is resized to.
    void textsFitTheirWidth_data() { ViewTestSupport::addResizeRows(); }
    // After the pane is shown and after it is resized, every text is laid out at its own width and is
    // as high as its lines: none runs past the column's edge or loses a line.
    void textsFitTheirWidth()
    {
        QFETCH(int, width);
        QFETCH(int, resized);
        ViewFixture fixture;
        // Every field is filled, and the details and excerpt are repeated, so each block wraps
        // over several lines at any tested width.
        EntryDraft draft = TestSupport::draft(QStringLiteral("复利"), QStringLiteral("利息也会生利息，时间越长，增长越快。"));
        draft.english = QStringLiteral("Compound interest, the most powerful force in the universe");
        draft.analogy = QStringLiteral("滚雪球：雪球越大，每滚一圈粘上的雪就越多，所以后来长得比开始快得多。"
                                       "山坡越长，最后那几圈带来的雪就越惊人。");
        draft.details = QStringLiteral("若年利率为 r，本金 P 在 n 年后变为 P(1+r)^n；与单利相比，差距随 n 指数级扩大。").repeated(3);
        draft.caveat = QStringLiteral("雪球会化，钱不会自己化掉；但通货膨胀会。");
        draft.sourceTitle = QStringLiteral("《金融常识》");
        draft.sourceExcerpt = QStringLiteral("复利的威力在于时间。").repeated(12);
        const QString id = fixture.direct().create(draft, QStringLiteral("mcp")).id;
        // A note is added on top of the created entry, so the note card has text to lay out as
        // well.
        fixture.direct().update(id, notePatch(QStringLiteral("存钱也是这样。")), 1, QStringLiteral("mcp"));
        AppModel& model = fixture.start();
        PaneWindow window(model);
        QVERIFY(window.show({width, 900}));
        QVERIFY(selectAndWait(model, id));
        EntryDetailView* pane = waitForPane(window.host, id, true);
        QVERIFY(pane);
        pane->column()->deeperDisclosure()->header()->click();
        pane->column()->sourceDisclosure()->header()->click();
        // The check is retried until no text misfits. The failure message lists the misfits found
        // on a fresh pass.
        QTRY_VERIFY2(ViewTestSupport::misfitTexts(&window.host).isEmpty(),
                     qPrintable(ViewTestSupport::misfitTexts(&window.host).join(QStringLiteral("; "))));
        // Requiring at least seven selectable texts keeps the misfit check from passing on a pane
        // whose blocks never appeared.
        QVERIFY(pane->column()->findChildren<SelectableText*>().size() >= 7);
        // The second check catches texts that keep a layout computed for the first width.
        window.host.resize(resized, 900);
        QTRY_VERIFY2(ViewTestSupport::misfitTexts(&window.host).isEmpty(),
                     qPrintable(ViewTestSupport::misfitTexts(&window.host).join(QStringLiteral("; "))));
    }

    // One row scrolls plainly; the other holds Control, the case a read-only text edit would
    // otherwise turn into zooming.
    void wheelGoesToThePane_data()
    {
        QTest::addColumn<bool>("control");
        QTest::newRow("wheel") << false;
        QTest::newRow("control and wheel") << true;
    }
    // A reading text leaves the wheel to the pane that scrolls it, with the control key held too (a
    // read-only text edit would take that as its own zoom).
    void wheelGoesToThePane()
    {
        QFETCH(bool, control);
        // The text stands alone with no window or fixture, and the unique_ptr owns it. Only the
        // event handling is under test.
        const std::unique_ptr<SelectableText> text(SelectableText::reading());
        text->setText(QStringLiteral("雪球越滚越大。").repeated(40));
        // Sizing it to its height for that width gives it real content under the wheel position.
        text->resize(300, text->heightForWidth(300));
        const QFont font = text->font();
        // An angle delta of -120 is one notch downwards, with no pixel delta and no scroll phase.
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                          control ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(text->viewport(), &wheel);
        // An event the text leaves unaccepted goes on to its parent, the pane's scroll area.
        QVERIFY(!wheel.isAccepted());
        // An unchanged font shows that Control and wheel did not zoom.
        QCOMPARE(text->font(), font);
    }

    // A favourite toggle delivers a new revision: the same pane, its disclosures, scroll value and the
    // note editor's cursor stay; the bookmark follows.
    void newRevisionKeepsThePane()
    {
        ViewFixture fixture;
        const QString id = addFullEntry(fixture.direct(), QStringLiteral("a"), QStringLiteral("熵"), {}, 80);
        AppModel& model = fixture.start();
        PaneWindow window(model);
        QVERIFY(window.show({900, 700}));
        EntryDetailView* pane = waitForPane(window.host, id, true);
        QVERIFY(pane);
        pane->column()->deeperDisclosure()->header()->click();
        QVERIFY(pane->technicalExpanded());
        // These steps set up state that a rebuilt pane would lose. Position 1 in "草稿" lies between
        // its two characters.
        typeNote(pane, QStringLiteral("草稿"));
        NoteEditor* editor = pane->noteCard()->editor();
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(1);
        editor->setTextCursor(cursor);
        scrollBar(pane)->setValue(300);
        // The revision is recorded first, so the wait below can see that the favourite toggle
        // really produced a new one.
        const qint64 revision = model.selectedEntry()->revision;
        QCOMPARE(pane->header()->favoriteButton()->label(), QStringLiteral("收藏词条"));
        pane->header()->favoriteButton()->click();
        QTRY_VERIFY(model.selectedEntry()->revision > revision);
        // Waiting for the save ensures the checks run after the new revision has reached the pane.
        QVERIFY(waitUntilSaved(model));
        // The same pointer proves the pane was updated in place, not replaced.
        QCOMPARE(window.pane(), pane);
        QVERIFY(pane->column()->deeperDisclosure()->isExpanded());
        QCOMPARE(scrollBar(pane)->value(), 300);
        QCOMPARE(editor->textCursor().position(), 1);
        QCOMPARE(editor->text(), QStringLiteral("草稿"));
        // Undo history survives only if the editor's document was kept rather than set anew.
        QVERIFY(editor->document()->isUndoAvailable());
        QCOMPARE(pane->header()->favoriteButton()->label(), QStringLiteral("取消收藏"));
        QCOMPARE(pane->header()->favoriteButton()->symbol(), QStringLiteral("bookmark.fill"));
        QVERIFY(pane->header()->favoriteButton()->isActive());
    }

    // Another entry, or the same entry in another section, is a new pane at its own remembered place.
    void anotherEntryOrSectionIsANewPane()
    {
        ViewFixture fixture;
        const QString a = addFullEntry(fixture.direct(), QStringLiteral("a"), QStringLiteral("甲"), {}, 80);
        const QString b = addFullEntry(fixture.direct(), QStringLiteral("b"), QStringLiteral("乙"), {}, 80);
        EntryPatch favourite;
        favourite.favorite = true;
        // Making "a" a favourite lets it appear in the favorites section later in this test.
        agentUpdate(fixture.direct(), a, favourite);
        AppModel& model = fixture.start();
        model.recordReadingPosition(ReadingPosition(250, true, false), b, QStringLiteral("all"));
        model.recordReadingPosition(ReadingPosition(120, false, true), a, QStringLiteral("favorites"));
        PaneWindow window(model);
        QVERIFY(window.show({900, 700}));
        QVERIFY(selectAndWait(model, a));
        QPointer<EntryDetailView> first = waitForPane(window.host, a, true);
        QVERIFY(first);
        // The key joins the section and the entry id with a colon.
        QCOMPARE(first->key(), QStringLiteral("all:a"));
        QVERIFY(selectAndWait(model, b));
        EntryDetailView* second = waitForPane(window.host, b, true);
        QVERIFY(second);
        QTRY_VERIFY(first.isNull());
        QCOMPARE(scrollBar(second)->value(), 250);
        QVERIFY(second->column()->deeperDisclosure()->isExpanded());
        QVERIFY(!second->column()->sourceDisclosure()->isExpanded());

        // The same entry in another section gets another key, so the pane is rebuilt with that
        // section's remembered place.
        model.setSection(LibrarySection::favorites());
        EntryDetailView* third = waitForPane(window.host, a, true);
        QVERIFY(third);
        QCOMPARE(third->key(), QStringLiteral("favorites:a"));
        QCOMPARE(scrollBar(third)->value(), 120);
        QVERIFY(third->column()->sourceDisclosure()->isExpanded());
        QVERIFY(!third->column()->deeperDisclosure()->isExpanded());

        // The review section shows no reading pane.
        model.setSection(LibrarySection::review());
        QTRY_VERIFY(!window.pane());
    }

    // In a collection the bar shows its title and the place in it.
    void collectionPosition()
    {
        ViewFixture fixture;
        const QStringList ids = AppTestSupport::addEntries(fixture.direct(), 12, QStringLiteral("c"), QStringLiteral("<i>读书</i>集"));
        AppModel& model = fixture.start();
        PaneWindow window(model);
        QVERIFY(window.show());
        // Collections load after start, so the list is waited for before its first element is
        // read.
        QTRY_VERIFY(model.activeCollection() || !model.collections().isEmpty());
        model.setSection(LibrarySection::collection(model.collections().first().id));
        // The section picks an entry of its own first. Only after that does the test choose the
        // third entry, so its choice is not overridden.
        QVERIFY(AppTestSupport::ModelFixture::waitUntil([&] { return model.selectedEntry().has_value(); }));
        QVERIFY(selectAndWait(model, ids[2]));
        EntryDetailView* pane = waitForPane(window.host, ids[2]);
        QVERIFY(pane);
        // The label counts from one: ids[2] is shown as 3 of 12, after a slash and two spaces.
        QTRY_COMPARE(pane->header()->positionLabel()->text(), QStringLiteral("/  3 / 12"));
        QVERIFY(pane->header()->positionLabel()->isVisible());
        QCOMPARE(pane->header()->contextText()->text(), QStringLiteral("<i>读书</i>集"));
        QCOMPARE(pane->header()->contextText()->shownText(), QStringLiteral("<i>读书</i>集"));
    }

    void contextOnOneLine_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<bool>("inCollection");
        QTest::addColumn<QString>("shown");
        // Forty repeats make a title far wider than any header, for the elision rows.
        const QString longTitle = QStringLiteral("很长的书名").repeated(40);
        // Every kind of line break, including CR LF as a single break, becomes one space in the
        // shown text.
        QTest::newRow("category with a line feed") << QStringLiteral("物理\n化学") << false << QStringLiteral("物理 化学");
        QTest::newRow("category with CR LF") << QStringLiteral("物理\r\n化学") << false << QStringLiteral("物理 化学");
        QTest::newRow("collection with a line feed") << QStringLiteral("读书\n笔记") << true << QStringLiteral("读书 笔记");
        QTest::newRow("collection with U+2029") << QStringLiteral("读书\u2029笔记") << true << QStringLiteral("读书 笔记");
        // An empty expected text marks the rows that must be cut with an ellipsis instead.
        QTest::newRow("long category") << longTitle << false << QString();
        QTest::newRow("long collection") << longTitle << true << QString();
    }
    // The category or the collection's title stays on one line, cut at its end with "…" when it is
    // too long; the bar keeps its height.
    void contextOnOneLine()
    {
        QFETCH(QString, context);
        QFETCH(bool, inCollection);
        QFETCH(QString, shown);
        ViewFixture fixture;
        QString id;
        if (inCollection) {
            // Three entries are enough to make a collection carrying the given title.
            id = AppTestSupport::addEntries(fixture.direct(), 3, QStringLiteral("c"), context).first();
        } else {
            EntryDraft draft = TestSupport::draft(QStringLiteral("熵"));
            draft.category = context;
            id = fixture.direct().create(draft, QStringLiteral("mcp")).id;
        }
        AppModel& model = fixture.start();
        PaneWindow window(model);
        QVERIFY(window.show({900, 700}));
        if (inCollection) {
            QTRY_VERIFY(!model.collections().isEmpty());
            model.setSection(LibrarySection::collection(model.collections().first().id));
        }
        QVERIFY(selectAndWait(model, id));
        EntryDetailView* pane = waitForPane(window.host, id);
        QVERIFY(pane);
        EntryHeaderBar* header = pane->header();
        // The text itself and the accessible name keep the line breaks; only shownText is
        // flattened.
        QTRY_COMPARE(header->contextText()->text(), context);
        QCOMPARE(header->contextText()->accessibleName(), context);
        QTRY_COMPARE(header->height(), 24 + 30 + 16);
        OneLineText* text = header->contextText();
        // A height equal to the size hint means one line, so a break never adds a second one.
        QCOMPARE(text->height(), text->sizeHint().height());
        if (shown.isEmpty()) {
            QVERIFY(text->shownText().endsWith(QStringLiteral("…")));
            // A cut text is narrower than its hint, yet its shown form, ellipsis included, still
            // fits its width.
            QVERIFY(text->width() < text->sizeHint().width());
            QVERIFY(QFontMetrics(text->font()).horizontalAdvance(text->shownText()) <= text->width());
            // The buttons at the end keep their place.
            QCOMPARE(header->width() - header->moreButton()->geometry().right() - 1, 30);
        } else {
            QCOMPARE(text->shownText(), shown);
        }
        // Only the long collection row saves a shot, so rows do not overwrite the same image.
        if (QByteArray(QTest::currentDataTag()) == "long collection")
            ViewTestSupport::saveShot(window.host, QStringLiteral("reading-long-context"));
    }

    // "复制解释" with an empty analogy copies the title, the summary and two line feeds.
    void copyExplanation()
    {
        ViewFixture fixture;
        // The draft has a title "T" and a summary "S"; its other fields stay empty.
        EntryDraft draft = TestSupport::draft(QStringLiteral("T"), QStringLiteral("S"));
        fixture.direct().create(draft, QStringLiteral("mcp"));
        AppModel& model = fixture.start();
        PaneWindow window(model);
        QVERIFY(window.show());
        QTRY_VERIFY(window.pane());
        // Filling the clipboard first means an old clipboard text cannot pass the check.
        QApplication::clipboard()->setText(QStringLiteral("之前的"));
        trigger(window.pane()->header(), QStringLiteral("复制解释"));
        // Title, line feed, summary, line feed, then the empty analogy's line and one more line
        // feed.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("T\nS\n\n"));
        QCOMPARE(model.toast(), std::optional<QString>(QStringLiteral("已复制解释")));
    }

    // The header and the menu by reading mode and trash; the trash notice restores the entry.
    void headerAndTrash()
    {
        ViewFixture fixture;
        const QString id = addFullEntry(fixture.direct(), QStringLiteral("a"), QStringLiteral("熵"));
        AppModel& model = fixture.start();
        PaneWindow window(model);
        QVERIFY(window.show());
        EntryDetailView* pane = waitForPane(window.host, id);
        QVERIFY(pane);
        EntryHeaderBar* header = pane->header();
        // Outside reading mode, the favourite, edit and history actions are header buttons, so the
        // menu holds only copying and trashing.
        QCOMPARE(menuTexts(header), (QStringList{QStringLiteral("复制解释"), QStringLiteral("—"), QStringLiteral("移入废纸篓")}));
        QVERIFY(header->favoriteButton()->isVisible());
        QVERIFY(header->editButton()->isVisible());
        QVERIFY(header->historyButton()->isVisible());
        header->historyButton()->click();
        QVERIFY(model.historyPresented());
        // The presented flags are reset, so each later check starts from a closed sheet.
        model.setHistoryPresented(false);
        header->editButton()->click();
        QVERIFY(model.editorPresented());
        QCOMPARE(model.editingEntry()->id, id);
        model.setEditorPresented(false);

        // In reading mode the bar loses those buttons, their actions move into the menu above a
        // separator, and the margins shrink.
        model.setReadingMode(true);
        QTRY_VERIFY(header->returnButton()->isVisible());
        QVERIFY(!header->readingModeButton()->isVisible());
        QVERIFY(!header->favoriteButton()->isVisible());
        QVERIFY(!header->historyButton()->isVisible());
        QCOMPARE(header->layout()->contentsMargins(), QMargins(30, 12, 30, 10));
        // Margins of 12 above and 10 below around the 30-pixel buttons make 52.
        QCOMPARE(header->height(), 12 + 30 + 10);
        QCOMPARE(ViewTestSupport::toolTipShown(header->returnButton()).contains(QStringLiteral("退出专注阅读（Ctrl+Shift+L）")), true);
        QCOMPARE(menuTexts(header), (QStringList{QStringLiteral("收藏词条"), QStringLiteral("编辑词条"), QStringLiteral("变更历史"),
                                                  QStringLiteral("—"), QStringLiteral("复制解释"), QStringLiteral("—"),
                                                  QStringLiteral("移入废纸篓")}));
        // The note disclosure stays visible in reading mode.
        QVERIFY(pane->column()->noteDisclosure()->isVisible());
        header->returnButton()->click();
        QVERIFY(!model.isReadingMode());

        // The log collects every toast in order, so later checks can compare the whole sequence.
        AppTestSupport::ToastLog toasts(model);
        trigger(header, QStringLiteral("移入废纸篓"));
        QTRY_COMPARE(toasts.texts(), QStringList{QStringLiteral("已移入废纸篓，可随时恢复")});
        // A trashed entry is shown in the trash section, where a new pane for it is waited for.
        model.setSection(LibrarySection::trash());
        pane = waitForPane(window.host, id);
        QVERIFY(pane);
        QVERIFY(model.selectedEntry()->deletedAt);
        QTRY_VERIFY(pane->column()->trashNotice()->isVisible());
        QVERIFY(!pane->header()->favoriteButton()->isVisible());
        QVERIFY(pane->header()->historyButton()->isVisible());
        // A trashed entry cannot be read in reading mode or have its note edited or saved. The
        // menu offers restoring in place of trashing.
        QVERIFY(!pane->header()->readingModeButton()->isEnabled());
        QVERIFY(!pane->noteCard()->editor()->isEditable());
        QVERIFY(!pane->noteCard()->saveButton()->isEnabled());
        QCOMPARE(menuTexts(pane->header()), (QStringList{QStringLiteral("复制解释"), QStringLiteral("—"), QStringLiteral("恢复词条")}));
        ViewTestSupport::saveShot(window.host, QStringLiteral("reading-trash"));
        pane->column()->restoreButton()->click();
        QTRY_COMPARE(toasts.texts(), (QStringList{QStringLiteral("已移入废纸篓，可随时恢复"), QStringLiteral("词条已恢复")}));
        // The store is read directly, so the restore is proven to be saved, not only shown.
        QVERIFY(!fixture.direct().entry(id).deletedAt);
    }

    // "打开来源" hands the address to the desktop; the footer follows what can be selected.
    void sourceLinkAndFooter()
    {
        ViewFixture fixture;
        const QString a = addFullEntry(fixture.direct(), QStringLiteral("a"), QStringLiteral("甲"));
        const QString b = addFullEntry(fixture.direct(), QStringLiteral("b"), QStringLiteral("乙"));
        AppModel& model = fixture.start();
        PaneWindow window(model);
        QVERIFY(window.show());
        // "乙" comes first in the list, "甲" second.
        QVERIFY(selectAndWait(model, b));
        EntryDetailView* pane = waitForPane(window.host, b);
        QVERIFY(pane);
        {
            // Inside this block, opening an https address is recorded instead of being handed to
            // the desktop. The recording ends at the closing brace.
            ViewTestSupport::OpenedUrls opened({QStringLiteral("https")});
            pane->column()->sourceDisclosure()->header()->click();
            QVERIFY(pane->column()->sourceLinkButton()->isVisible());
            pane->column()->sourceLinkButton()->click();
            QCOMPARE(opened.urls, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/entropy"))}));
        }

        // "乙" is first in the list, so its pane has no previous entry.
        QTRY_VERIFY(!pane->column()->previousButton()->isEnabled());
        QVERIFY(pane->column()->nextButton()->isEnabled());
        QCOMPARE(pane->column()->previousButton()->cursor().shape(), Qt::PointingHandCursor);
        pane->column()->nextButton()->click();
        // "Next" moves to "甲", the last entry, where the buttons turn around.
        QVERIFY(waitForPane(window.host, a));
        QTRY_VERIFY(window.pane()->column()->previousButton()->isEnabled());
        QVERIFY(!window.pane()->column()->nextButton()->isEnabled());
    }

    // In the window: reading mode shows the reading pane alone; a narrow pane keeps everything inside.
    void inTheWindow()
    {
        ViewFixture fixture;
        const QString a = addFullEntry(fixture.direct(), QStringLiteral("a"), QStringLiteral("熵"));
        addFullEntry(fixture.direct(), QStringLiteral("b"), QStringLiteral("熵增原理与时间之箭"), {a});
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QVERIFY(selectAndWait(model, QStringLiteral("b")));
        // The window makes its one reading-pane host when the first entry is shown.
        ReadingPaneHost* host = nullptr;
        // The double parentheses let the assignment serve as the retried condition, which leaves
        // the found host in the variable.
        QTRY_VERIFY((host = window.findChild<ReadingPaneHost*>()));
        QVERIFY(waitForPane(*host, QStringLiteral("b"), true));
        // The narrowest reading pane.
        window.resize(MainWindow::minimumContentSize.width(), 860);
        // At the window's minimum width, the host must get exactly this remainder, and the reading
        // column must then fit inside it.
        QTRY_COMPARE(host->width(), MainWindow::minimumContentSize.width() - 218 - 314 - 2);
        QVERIFY(host->pane()->column()->width() <= host->width());
        ViewTestSupport::saveShot(*host, QStringLiteral("reading-narrow"));
        model.setReadingMode(true);
        // Reading mode hides both other splitter widgets and leaves the host the window's width.
        QTRY_VERIFY(!window.splitter()->widget(0)->isVisible());
        QVERIFY(!window.splitter()->widget(1)->isVisible());
        QTRY_VERIFY(host->width() > 1000);
        ViewTestSupport::saveShot(window, QStringLiteral("reading-mode"));
        model.setReadingMode(false);
        // Leaving reading mode brings back the hidden widget, waited for because the change is not
        // instant.
        QTRY_VERIFY(window.splitter()->widget(0)->isVisible());
    }
};

// QTEST_MAIN makes the application object and runs each private slot. The moc include supplies the
// meta-object for a Q_OBJECT class declared in this source file.
QTEST_MAIN(ReadingPaneTest)
#include "tst_reading_pane.moc"
