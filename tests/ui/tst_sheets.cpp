// The sheets the model's flags present, one at a time, and the error alert over the window or over the
// sheet that is open.
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"
#include "ui/shell/ErrorAlert.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SheetHost.h"
#include "ui/tools/HistoryView.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using ViewTestSupport::ViewFixture;
using Sheet = SheetHost::Sheet;
Q_DECLARE_METATYPE(SheetHost::Sheet)

namespace {

void raise(AppModel& model, Sheet sheet, bool value = true)
{
    switch (sheet) {
    case Sheet::Editor:
        model.setEditorPresented(value);
        break;
    case Sheet::Import:
        model.setImportPresented(value);
        break;
    case Sheet::Agent:
        model.setAgentPresented(value);
        break;
    case Sheet::History:
        model.setHistoryPresented(value);
        break;
    }
}

bool isRaised(const AppModel& model, Sheet sheet)
{
    switch (sheet) {
    case Sheet::Editor:
        return model.editorPresented();
    case Sheet::Import:
        return model.importPresented();
    case Sheet::Agent:
        return model.agentPresented();
    case Sheet::History:
        return model.historyPresented();
    }
    return false;
}

QPushButton* button(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* candidate : box->buttons()) {
        if (candidate->text() == text)
            return qobject_cast<QPushButton*>(candidate);
    }
    return nullptr;
}

// A window whose editor sheet records the entry it was made for.
struct EditorLog {
    QList<std::optional<Entry>> made;
};

ShellViews recordingEditor(const std::shared_ptr<EditorLog>& log)
{
    ShellViews views = ShellViews::standard();
    const auto standard = views.editorSheet;
    views.editorSheet = [log, standard](AppModel& model, const std::optional<Entry>& existing, QWidget* parent) {
        log->made.append(existing);
        return standard(model, existing, parent);
    };
    return views;
}

}

class SheetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachFlagOpensItsSheet_data()
    {
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shot");
        QTest::newRow("editor") << Sheet::Editor << QStringLiteral("收录一个新概念") << "sheet-editor";
        QTest::newRow("import") << Sheet::Import << QStringLiteral("导入阅读笔记") << "sheet-import";
        QTest::newRow("agent") << Sheet::Agent << QStringLiteral("Agent 连接") << "sheet-agent";
        QTest::newRow("history") << Sheet::History << QStringLiteral("变更历史") << "sheet-history";
    }

    // A raised flag opens a new window-modal sheet over the window; Escape closes it, lowers the flag
    // and the dialog is deleted. Raising the flag again makes a new dialog.
    void eachFlagOpensItsSheet()
    {
        QFETCH(Sheet, sheet);
        QFETCH(QString, title);
        QFETCH(QString, shot);
        ViewFixture fixture;
        AppTestSupport::addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        QTRY_VERIFY(ShellTestSupport::settled(model) && model.selectedEntry());
        SheetHost* sheets = window.workspace()->sheets();
        QVERIFY(!sheets->current());

        raise(model, sheet);
        QPointer<QDialog> dialog = sheets->current();
        QVERIFY(dialog);
        QCOMPARE(sheets->currentSheet(), sheet);
        QCOMPARE(dialog->parentWidget(), &window);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->windowTitle(), title);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        if (auto* history = qobject_cast<HistoryView*>(dialog.data()))
            QTRY_COMPARE(history->revertButtons().size(), 1);
        ViewTestSupport::saveShot(window, shot, {dialog.data()});

        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!isRaised(model, sheet));
        QVERIFY(!sheets->current());
        QTRY_VERIFY(dialog.isNull());

        raise(model, sheet);
        QVERIFY(sheets->current());
        QVERIFY(sheets->current() != dialog.data());
        sheets->current()->accept();
        QVERIFY(!isRaised(model, sheet));
    }

    // The editor is made for the entry being revised at the moment the sheet opens, none for a new one.
    void theEditorGetsTheEditingEntry()
    {
        ViewFixture fixture;
        AppTestSupport::addEntries(fixture.direct(), 2);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry());
        auto log = std::make_shared<EditorLog>();
        MainWindow window(model, recordingEditor(log));
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));

        model.editSelected();
        QCOMPARE(log->made.size(), 1);
        QCOMPARE(log->made[0], model.selectedEntry());
        QCOMPARE(window.workspace()->sheets()->current()->windowTitle(), QStringLiteral("给理解一个新版本"));
        window.workspace()->sheets()->current()->reject();

        model.setEditingEntry(std::nullopt);
        model.setEditorPresented(true);
        QCOMPARE(log->made.size(), 2);
        QCOMPARE(log->made[1], std::nullopt);
    }

    // One sheet at a time: a flag raised under an open sheet waits for it to close; a waiting flag that
    // is lowered opens nothing; lowering the open sheet's flag closes it.
    void oneSheetAtATime()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        SheetHost* sheets = window.workspace()->sheets();

        model.setImportPresented(true);
        QPointer<QDialog> import = sheets->current();
        model.setHistoryPresented(true);
        model.setAgentPresented(true);
        QCOMPARE(sheets->current(), import.data());
        QCOMPARE(sheets->currentSheet(), Sheet::Import);

        import->reject();
        QVERIFY(!model.importPresented());
        // Of the two that waited, the agent sheet comes first, then the history.
        QCOMPARE(sheets->currentSheet(), Sheet::Agent);
        QVERIFY(model.historyPresented());
        QPointer<QDialog> agent = sheets->current();
        QVERIFY(agent->isVisible());

        model.setHistoryPresented(false);
        model.setAgentPresented(false);
        QVERIFY(!sheets->current());
        QTRY_VERIFY(agent.isNull());
        QTRY_VERIFY(import.isNull());
        QVERIFY(!model.historyPresented());
    }

    // The alert: its title, the error's text shown literally, "知道了" and "刷新词库"; every way of
    // dismissing it clears the error, and "刷新词库" reloads the library.
    void theAlert()
    {
        ViewFixture fixture;
        AppTestSupport::addEntries(fixture.direct(), 2);
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        ErrorAlert* alert = window.workspace()->alert();

        model.setError(QStringLiteral("标题 <b>粗体</b> & <a href=\"file:///etc\">链接</a> 已经存在。"));
        QPointer<QMessageBox> box = alert->box();
        QVERIFY(box);
        QCOMPARE(box->parentWidget(), &window);
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("这次操作没有完成"));
        QCOMPARE(box->informativeText(), *model.error());
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(button(box, QStringLiteral("知道了")));
        QVERIFY(button(box, QStringLiteral("刷新词库")));
        QCOMPARE(box->escapeButton(), button(box, QStringLiteral("知道了")));
        QVERIFY(QTest::qWaitForWindowExposed(box));
        model.setError(QStringLiteral("词条已在其他窗口或 Agent 中被修改。请刷新后重试，避免覆盖新内容。"));
        ViewTestSupport::saveShot(window, QStringLiteral("alert-over-window"), {box.data()});

        // Escape.
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(model.error(), std::nullopt);
        QVERIFY(!alert->box());
        QTRY_VERIFY(box.isNull());

        // "知道了".
        model.setError(QStringLiteral("一"));
        QTest::mouseClick(button(alert->box(), QStringLiteral("知道了")), Qt::LeftButton);
        QCOMPARE(model.error(), std::nullopt);

        // The window's close button of the alert.
        model.setError(QStringLiteral("二"));
        alert->box()->close();
        QCOMPARE(model.error(), std::nullopt);

        // "刷新词库": cleared, then the library is read again.
        model.setError(QStringLiteral("三"));
        QVERIFY(ShellTestSupport::afterReload(model, [&] {
            QTest::mouseClick(button(alert->box(), QStringLiteral("刷新词库")), Qt::LeftButton);
            QCOMPARE(model.error(), std::nullopt);
        }));
    }

    // A new error while the alert is shown updates its text; there is never a second alert.
    void anotherErrorUpdatesTheAlert()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        model.setError(QStringLiteral("第一个"));
        QPointer<QMessageBox> box = window.workspace()->alert()->box();
        model.setError(QStringLiteral("第二个"));
        QCOMPARE(window.workspace()->alert()->box(), box.data());
        QCOMPARE(box->informativeText(), QStringLiteral("第二个"));
        QCOMPARE(window.findChildren<QMessageBox*>().size(), 1);
        // An error written again after the alert was dismissed shows a new one.
        box->reject();
        model.setError(QStringLiteral("第三个"));
        QVERIFY(window.workspace()->alert()->box());
        QCOMPARE(window.workspace()->alert()->box()->informativeText(), QStringLiteral("第三个"));
    }

    // A failure while a sheet is open shows over that sheet, not behind it; when the sheet closes first,
    // the alert comes back over the window with the same text.
    void alertOverASheet()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        MainWindow window(model);
        QVERIFY(ViewFixture::show(window, MainWindow::defaultSize));
        model.setImportPresented(true);
        QPointer<QDialog> sheet = window.workspace()->sheets()->current();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));

        model.setError(QStringLiteral("JSON 应为包含 entries 数组的对象，或词条数组。"));
        QPointer<QMessageBox> box = window.workspace()->alert()->box();
        QCOMPARE(box->parentWidget(), sheet.data());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        ViewTestSupport::saveShot(window, QStringLiteral("alert-over-sheet"), {sheet.data(), box.data()});

        model.setError(QStringLiteral("不支持这个备份版本。"));
        QCOMPARE(window.workspace()->alert()->box(), box.data());

        sheet->reject();
        QVERIFY(!model.importPresented());
        QCOMPARE(model.error(), QStringLiteral("不支持这个备份版本。"));
        QMessageBox* again = window.workspace()->alert()->box();
        QVERIFY(again);
        QCOMPARE(again->parentWidget(), &window);
        QCOMPARE(again->informativeText(), QStringLiteral("不支持这个备份版本。"));
        QVERIFY(again->isVisible());
        QTRY_VERIFY(box.isNull());
        QTRY_VERIFY(sheet.isNull());
        QTest::keyClick(again, Qt::Key_Escape);
        QCOMPARE(model.error(), std::nullopt);
    }
};

QTEST_MAIN(SheetsTest)
#include "tst_sheets.moc"
