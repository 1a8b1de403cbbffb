// The change history sheet: what its rows say, the newest 50 changes, which versions can be restored,
// restoring, and failures.
#include "AppModelProbe.h"
#include "ViewTestSupport.h"

#include "core/model/EntryPatch.h"
#include "ui/tools/HistoryView.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <ctime>

using ViewTestSupport::ViewFixture;

namespace {

// Creates "a" and gives it `changes` - 1 more changes, alternating the actors. Returns the model
// started with "a" selected.
AppModel& startWithHistory(ViewFixture& fixture, int changes)
{
    // Version 1 is stored by desktop; each later update passes the revision just returned, so
    // every change builds on the latest one.
    Entry entry = fixture.direct().create(TestSupport::draft(u"熵"_qs, u"第 1 版解释。"_qs), u"desktop"_qs);
    for (int version = 2; version <= changes; ++version) {
        EntryPatch patch;
        patch.summary = u"第 %1 版解释。"_qs.arg(version);
        // Odd versions are by desktop and even ones by mcp, so with 60 changes version 60 is by
        // mcp and shows as Agent.
        entry = fixture.direct().update(entry.id, patch, entry.revision, version % 2 ? u"desktop"_qs : u"mcp"_qs);
    }
    AppModel& model = fixture.start();
    // qFail records the failure but does not leave the caller's test function, so the model is
    // still returned.
    if (!fixture.waitUntil([&] { return model.selectedEntry().has_value(); }))
        QTest::qFail("no entry was ever selected", __FILE__, __LINE__);
    return model;
}

bool showSheet(HistoryView& sheet)
{
    // The sheet is shown at its fixed size; a false result means either it never appeared or its
    // history read never finished.
    if (!ViewFixture::show(sheet, HistoryView::fixedSize))
        return false;
    return ViewFixture::waitUntil([&] { return !sheet.isLoading(); });
}

// Scrolls to the end of the list until every row has been made.
bool showAllRows(HistoryView& sheet)
{
    return ViewFixture::waitUntil([&] {
        // Each poll moves the bar to the current maximum, which grows as new rows are made, until
        // there is one restore button per record.
        QScrollBar* bar = sheet.scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        return sheet.revertButtons().size() == sheet.records().size();
    });
}

// The first enabled restore button wholly in view and laid out (nothing above it at its centre).
QPushButton* firstButtonInView(HistoryView& sheet)
{
    const QWidget* viewport = sheet.scrollArea()->viewport();
    for (QPushButton* button : sheet.revertButtons()) {
        // The button's rectangle in viewport coordinates, to test that it lies wholly inside the
        // visible part of the list.
        const QRect place(button->mapTo(viewport, QPoint(0, 0)), button->size());
        // The childAt check rules out a button covered by another widget or not yet placed, where
        // the hit test would find something else.
        if (viewport->rect().contains(place) && button->isEnabled()
            && sheet.childAt(button->mapTo(&sheet, button->rect().center())) == button)
            return button;
    }
    return nullptr;
}

QStringList labelTexts(QWidget* root)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

}

class HistoryViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labels_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("actionLabel");
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("actorLabel");
        // Each row pairs a stored action and actor with the words the sheet is expected to show
        // for them.
        QTest::newRow("create, desktop") << u"create"_qs << u"首次收录"_qs << u"desktop"_qs << u"desktop"_qs;
        QTest::newRow("update, agent") << u"update"_qs << u"补充解释"_qs << u"mcp"_qs << u"Agent"_qs;
        QTest::newRow("trash, import") << u"trash"_qs << u"移入废纸篓"_qs << u"import"_qs << u"import"_qs;
        QTest::newRow("restore, backup") << u"restore"_qs << u"恢复词条"_qs << u"restore-backup"_qs << u"restore-backup"_qs;
        QTest::newRow("review, seed") << u"review"_qs << u"温习记录"_qs << u"initial-notes"_qs << u"initial-notes"_qs;
        QTest::newRow("revert") << u"revert"_qs << u"还原历史内容"_qs << u"MCP"_qs << u"MCP"_qs;
        QTest::newRow("import-backup") << u"import-backup"_qs << u"从备份恢复"_qs << u"mcp "_qs << u"mcp "_qs;
        // An unknown action and an empty actor come back unchanged, the empty one as an empty
        // string.
        QTest::newRow("purge-relations") << u"purge-relations"_qs << u"purge-relations"_qs << QString() << QString();
        QTest::newRow("letter case matters") << u"Create"_qs << u"Create"_qs << u"<b>x</b>"_qs << u"<b>x</b>"_qs;
    }
    // Known actions in words, every other text as it is; only "mcp" is "Agent".
    void labels()
    {
        QFETCH(QString, action);
        QFETCH(QString, actionLabel);
        QFETCH(QString, actor);
        QFETCH(QString, actorLabel);
        QCOMPARE(HistoryView::actionLabel(action), actionLabel);
        QCOMPARE(HistoryView::actorLabel(actor), actorLabel);
    }

    void timeLabel_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("timestamp");
        QTest::addColumn<QString>("label");
        const QLocale c = QLocale::c();
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        // The same instant is shown in several locales; every row is read as Asia/Shanghai local
        // time by the test function below.
        QTest::newRow("C") << c << 1'797'420'329.0 << u"16 Dec 2026 19:25"_qs;
        // The early rows check that a one-digit month and hour are written as each locale writes
        // them and that a fractional second is dropped.
        QTest::newRow("C, early") << c << 1'780'000'000.4 << u"29 May 2026 04:26"_qs;
        QTest::newRow("zh_CN") << chinese << 1'797'420'329.0 << u"2026年12月16日 19:25"_qs;
        QTest::newRow("zh_CN, early") << chinese << 1'780'000'000.4 << u"2026年5月29日 04:26"_qs;
        QTest::newRow("en_US") << english << 1'797'420'329.0 << u"Dec 16, 2026 7:25 PM"_qs;
        QTest::newRow("de_DE") << german << 1'797'420'329.0 << u"16. Dez. 2026 19:25"_qs;
        QTest::newRow("not a time") << c << std::nan("") << QString();
    }
    // Local time: the locale's date with the month abbreviated and no weekday, then the short time,
    // never with seconds.
    void timeLabel()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, timestamp);
        QFETCH(QString, label);
        // The time zone and default locale are saved first, because both are process-wide and
        // would leak into the other test rows.
        const QByteArray zone = qgetenv("TZ");
        const QLocale before;
        qputenv("TZ", "Asia/Shanghai");
        // tzset makes the C runtime reread TZ, so local time conversion uses the new zone.
        tzset();
        QLocale::setDefault(locale);
        const QString shown = HistoryView::timeLabel(timestamp);
        // Both are put back before the comparison, since a failing QCOMPARE returns from the
        // function and would skip the restore.
        QLocale::setDefault(before);
        qputenv("TZ", zone);
        tzset();
        QCOMPARE(shown, label);
    }

    // Sixty changes: the newest 50, newest first; the current version cannot be restored, the others can
    // unless a change is being saved.
    void newestFiftyAndWhatCanBeRestored()
    {
        ViewFixture fixture;
        // 60 changes give revisions 1 to 60; keeping the newest 50 leaves revisions 60 down to 11.
        AppModel& model = startWithHistory(fixture, 60);
        HistoryView sheet(model);
        QCOMPARE(sheet.size(), HistoryView::fixedSize);
        // Right after construction the history has not been read yet, and the screenshot records
        // that state.
        QVERIFY(sheet.isLoading());
        ViewTestSupport::saveShot(sheet, u"history-loading"_qs);
        QVERIFY(showSheet(sheet));
        QCOMPARE(sheet.records().size(), 50);
        QCOMPARE(sheet.records().first().snapshot.revision, 60);
        QCOMPARE(sheet.records().last().snapshot.revision, 11);
        // Rows are made as they scroll into view.
        QVERIFY(sheet.revertButtons().size() < 50);
        ViewTestSupport::saveShot(sheet, u"history-list"_qs);
        QVERIFY(showAllRows(sheet));
        const QList<QPushButton*> buttons = sheet.revertButtons();
        QCOMPARE(buttons.size(), 50);
        // The first row is revision 60, the current version, so its button is disabled.
        QVERIFY(!buttons[0]->isEnabled());
        for (int i = 1; i < buttons.size(); ++i)
            QVERIFY(buttons[i]->isEnabled());
        const QStringList texts = labelTexts(&sheet);
        // Revision 60 is by mcp, shown as Agent, and earlier ones are by desktop; revision 10 is
        // outside the kept 50 and has no row.
        QVERIFY(texts.contains(u"版本 60"_qs));
        QVERIFY(texts.contains(u"Agent"_qs));
        QVERIFY(texts.contains(u"desktop"_qs));
        QVERIFY(texts.contains(u"补充解释"_qs));
        QVERIFY(!texts.contains(u"版本 10"_qs));
        {
            // While the probe exists the model reports a save in progress, and every button,
            // including those normally enabled, turns off.
            AppModelProbe saving(model, AppModelProbe::Flag::Saving);
            for (QPushButton* button : buttons)
                QVERIFY(!button->isEnabled());
        }
        // Once the probe is gone the earlier buttons come back while the current version's stays
        // disabled.
        QVERIFY(buttons[1]->isEnabled());
        QVERIFY(!buttons[0]->isEnabled());
    }

    // Restoring a version closes the sheet and says so; the content comes back, the review state stays.
    void revertClosesAndSaysSo()
    {
        ViewFixture fixture;
        AppModel& model = startWithHistory(fixture, 3);
        // The review makes a new revision directly in the library, so the model is refreshed
        // before the sheet is opened to see it.
        const Entry reviewed = fixture.direct().recordReview(model.selectedEntry()->id, 2,
                                                            model.selectedEntry()->revision, u"desktop"_qs);
        bool refreshed = false;
        model.refreshLibrary([&] { refreshed = true; });
        QVERIFY(fixture.wait(refreshed));
        QTRY_COMPARE(model.selectedEntry()->revision, reviewed.revision);

        HistoryView sheet(model);
        QVERIFY(showSheet(sheet));
        // Three changes plus the review give four records; the last is the creation, holding the
        // version 1 summary.
        QCOMPARE(sheet.records().size(), 4);
        QCOMPARE(sheet.records().at(3).action, u"create"_qs);
        QSignalSpy finished(&sheet, &QDialog::finished);
        AppTestSupport::ToastLog toasts(model);
        QTest::mouseClick(sheet.revertButtons().at(3), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        // A successful revert closes the sheet as accepted, not rejected.
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
        QVERIFY(!sheet.isVisible());
        QCOMPARE(toasts.texts(), QStringList{u"已还原内容，学习进度已保留"_qs});
        const Entry restored = fixture.direct().entry(reviewed.id);
        QCOMPARE(restored.content.summary, u"第 1 版解释。"_qs);
        // The review count and mastery written by recordReview survive the revert, while the
        // summary goes back to version 1.
        QCOMPARE(restored.reviewCount, qint64(1));
        QCOMPARE(restored.mastery, Mastery::Understood);
        QCOMPARE(model.selectedEntry()->revision, restored.revision);
    }

    // A refused revert (the entry changed elsewhere) goes to the model's error; the sheet stays open.
    void refusedRevertKeepsTheSheet()
    {
        ViewFixture fixture;
        AppModel& model = startWithHistory(fixture, 2);
        HistoryView sheet(model);
        QVERIFY(showSheet(sheet));
        const Entry stored = fixture.direct().entry(model.selectedEntry()->id);
        EntryPatch patch;
        patch.analogy = u"外部修改。"_qs;
        // An outside update by mcp moves the stored revision past the one the sheet read, so the
        // revert is refused.
        fixture.direct().update(stored.id, patch, stored.revision, u"mcp"_qs);
        QTest::mouseClick(sheet.revertButtons().at(1), Qt::LeftButton);
        QTRY_VERIFY(model.error().has_value());
        QTRY_VERIFY(!model.isSaving());
        QVERIFY(sheet.isVisible());
        // The sheet was never closed, so its result keeps the default Rejected value, and no toast
        // is shown.
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
        QVERIFY(!model.toast());
    }

    // A refused revert leaves the list where it was and does not walk the focus through the rows, which
    // are disabled while it is saved.
    void refusedRevertKeepsTheListInPlace()
    {
        ViewFixture fixture;
        AppModel& model = startWithHistory(fixture, 50);
        HistoryView sheet(model);
        QVERIFY(showSheet(sheet));
        QVERIFY(showAllRows(sheet));
        QScrollBar* bar = sheet.scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QPushButton* button = nullptr;
        // A button is only usable once it is laid out in view; the test retries until one is.
        QTRY_VERIFY((button = firstButtonInView(sheet)) != nullptr);
        const int scrolled = bar->value();
        // The buttons made so far are kept to check afterwards that focus landed on none of them.
        const QList<QPushButton*> made = sheet.revertButtons();

        const Entry stored = fixture.direct().entry(model.selectedEntry()->id);
        EntryPatch patch;
        patch.analogy = u"外部修改。"_qs;
        fixture.direct().update(stored.id, patch, stored.revision, u"mcp"_qs);
        // Focus starts on the clicked button, so that disabling the rows during the save would
        // move it to another widget.
        button->setFocus();
        QCOMPARE(sheet.focusWidget(), button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(model.error().has_value());
        QTRY_VERIFY(!model.isSaving());
        QVERIFY(button->isEnabled());
        // Focus leaving the disabled button must not have scrolled the list or ended on the done
        // button or another row.
        QCOMPARE(bar->value(), scrolled);
        QVERIFY(sheet.focusWidget() != sheet.doneButton());
        QVERIFY(!made.contains(qobject_cast<QPushButton*>(sheet.focusWidget())));
        ViewTestSupport::saveShot(sheet, u"history-refused"_qs);
    }

    void closedWhileRevertSaves_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("closed") << false;
        QTest::newRow("closed and deleted") << true;
    }
    // The revert goes on when the sheet closes meanwhile, and the toast says it was stored.
    void closedWhileRevertSaves()
    {
        QFETCH(bool, deleted);
        ViewFixture fixture;
        AppModel& model = startWithHistory(fixture, 3);
        // Heap-allocated and parentless, so the test can delete it mid-save or delete it itself at
        // the end.
        auto* sheet = new HistoryView(model);
        QVERIFY(showSheet(*sheet));
        QSignalSpy finished(sheet, &QDialog::finished);
        AppTestSupport::ToastLog toasts(model);
        QTest::mouseClick(sheet->revertButtons().at(2), Qt::LeftButton);
        // The save is still running right after the click, so the close and deletion below happen
        // during it.
        QVERIFY(model.isSaving());
        sheet->reject();
        if (deleted)
            delete sheet;
        // The save finishes whether or not the sheet still exists, and its toast and restored
        // summary appear either way.
        QTRY_VERIFY(!model.isSaving());
        QCOMPARE(toasts.texts(), QStringList{u"已还原内容，学习进度已保留"_qs});
        QCOMPARE(fixture.direct().entry(model.selectedEntry()->id).content.summary, u"第 1 版解释。"_qs);
        if (!deleted) {
            QCOMPARE(finished.size(), 1);
            // A sheet closed by reject reports Rejected even though the revert it started
            // succeeded.
            QCOMPARE(sheet->result(), int(QDialog::Rejected));
            delete sheet;
        }
    }

    // A history that cannot be read reaches the model's error once; the list stays empty.
    void failedRead()
    {
        ViewFixture fixture;
        AppModel& model = startWithHistory(fixture, 2);
        // Every stored snapshot is replaced with unparsable JSON through a separate connection, so
        // reading the history fails.
        TestSupport::OtherConnection(fixture.library().path()).exec(u"UPDATE history SET snapshot='{'"_qs);
        QSignalSpy errors(&model, &AppModel::errorChanged);
        HistoryView sheet(model);
        QVERIFY(showSheet(sheet));
        QCOMPARE(errors.size(), 1);
        QVERIFY(model.error().has_value());
        QVERIFY(sheet.records().isEmpty());
        QVERIFY(sheet.revertButtons().isEmpty());
    }

    // A sheet closed and gone before its read finished drops the records; a failure still reaches the
    // model's error.
    void sheetGoneBeforeTheRead()
    {
        ViewFixture fixture;
        AppModel& model = startWithHistory(fixture, 2);
        TestSupport::OtherConnection(fixture.library().path()).exec(u"UPDATE history SET snapshot='{'"_qs);
        auto* sheet = new HistoryView(model);
        sheet->show();
        // Deleted straight after show, before the read started by the sheet can finish; the read's
        // failure must still arrive afterwards.
        delete sheet;
        QTRY_VERIFY(model.error().has_value());
    }

    // Without a selected entry: "变更历史" and an empty list, nothing read.
    void noSelectedEntry()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        QVERIFY(!model.selectedEntry());
        HistoryView sheet(model);
        QVERIFY(showSheet(sheet));
        // The sheet shows its empty-state line, and no error is raised because nothing was read.
        QVERIFY(labelTexts(&sheet).contains(u"理解，是一层层长出来的。"_qs));
        QVERIFY(sheet.records().isEmpty());
        QVERIFY(!model.error());
        ViewTestSupport::saveShot(sheet, u"history-empty"_qs);
    }

    // "完成" and Escape close it; Return presses no restore button.
    void closingKeys()
    {
        ViewFixture fixture;
        AppModel& model = startWithHistory(fixture, 3);
        HistoryView sheet(model);
        QCOMPARE(sheet.windowModality(), Qt::WindowModal);
        QVERIFY(showSheet(sheet));
        sheet.revertButtons().at(1)->setFocus();
        // Return on the sheet and Enter on a focused restore button both leave the sheet open and
        // start no save.
        QTest::keyClick(&sheet, Qt::Key_Return);
        QTest::keyClick(sheet.revertButtons().at(1), Qt::Key_Enter);
        QVERIFY(sheet.isVisible());
        QVERIFY(!model.isSaving());
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QVERIFY(!sheet.isVisible());
        QCOMPARE(sheet.result(), int(QDialog::Rejected));

        HistoryView again(model);
        QVERIFY(showSheet(again));
        QTest::mouseClick(again.doneButton(), Qt::LeftButton);
        QVERIFY(!again.isVisible());
        // The revision is still 3, so none of the keys or the done button restored anything.
        QCOMPARE(fixture.direct().entry(model.selectedEntry()->id).revision, 3);
    }
};

QTEST_MAIN(HistoryViewTest)
#include "tst_history_view.moc"
