// The import sheet: pasted and chosen notes and backups, the preview, importing, and everything that
// can go wrong with a chosen file. What the sheet says of notes it cannot take whole is in
// tst_import_view_refusals.
#include "AppModelProbe.h"
#include "ImportSheetTestSupport.h"
#include "ViewTestSupport.h"

#include "ui/common/TextBlock.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using ImportSheetTestSupport::markdown;
using ImportSheetTestSupport::Sheet;
using ViewTestSupport::ViewFixture;

namespace {

// Builds the path of a fixture in the archives folder by pasting the macro next to the literal, so
// the macro must expand to a string literal; for example, "backup.json" becomes that data folder
// followed by "/archives/backup.json".
QString archive(const QString& name)
{
    return QStringLiteral(VARNOLY_TEST_DATA_DIR "/archives/") + name;
}

// Reads the whole file as UTF-8 and yields an empty QString when it cannot be opened, so a missing
// fixture fails as a mismatched comparison rather than an abort; the tests compare the editor's
// text against this to show a file was taken unchanged.
QString contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A shot of a state that lasts only until the next background result arrives: taken without running
// the event loop (only pending layouts), so that the result cannot land in between.
void saveShotNow(QWidget& widget, const QString& name)
{
    // mkpath(".") creates the shots folder and any missing parents. A failing QVERIFY inside this
    // void helper returns only from the helper, so the calling test carries on.
    const QDir folder(ViewTestSupport::shotsFolder());
    QVERIFY(folder.mkpath(u"."_qs));
    // Each shot is taken once per appearance; for example, "import-parsing" yields
    // import-parsing.png and import-parsing-dark.png.
    for (const Appearance::Mode mode : {Appearance::Mode::Light, Appearance::Mode::Dark}) {
        Appearance::setOverride(mode);
        // Only posted layout requests are delivered, so the widget lays itself out for the new
        // appearance while timers and queued results stay pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QString suffix = mode == Appearance::Mode::Dark ? u"-dark.png"_qs : u".png"_qs;
        QVERIFY(widget.grab().save(folder.filePath(name + suffix)));
    }
    // Light is set again at the end so later steps and shots in the same test begin from the light
    // appearance.
    Appearance::setOverride(Appearance::Mode::Light);
}

}

// Each slot builds its own fixture and sheet, so no state carries over between tests; each slot
// ending in _data is run by QTest first and supplies the rows for the slot of the same name.
class ImportViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Empty, typed, previewed as notes; editing removes the preview again.
    void notesFromTheEditor()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        Sheet sheet(model);
        // Size and modality are checked before the sheet is shown; while the editor is empty, the
        // footer is disabled and shows its preview label, and the preview box is hidden.
        QCOMPARE(sheet.view.size(), ImportView::fixedSize);
        QCOMPARE(sheet.view.windowModality(), Qt::WindowModal);
        QVERIFY(sheet.show());
        QCOMPARE(sheet.view.footerButton()->text(), u"预览词条"_qs);
        QVERIFY(!sheet.view.footerButton()->isEnabled());
        QVERIFY(!sheet.shown(sheet.view.previewBox()));
        ViewTestSupport::saveShot(sheet.view, u"import-empty"_qs);

        // White space alone is nothing to preview.
        sheet.paste(u"  \n\u3000\t\n"_qs);
        // The pasted text mixes spaces, an ideographic space, a tab and newlines, and the footer
        // stays disabled, so every one of these counts as empty.
        QVERIFY(!sheet.view.footerButton()->isEnabled());
        // Cleared first so the typed note is not appended to the white space; keyClicks goes
        // through the editor's own key handling rather than a paste.
        sheet.view.editor()->clear();
        QTest::keyClicks(sheet.view.editor(), u"## Entropy"_qs);
        QTest::keyClick(sheet.view.editor(), Qt::Key_Return);
        QTest::keyClicks(sheet.view.editor(), u"A measure of disorder."_qs);
        QTest::keyClick(sheet.view.editor(), Qt::Key_Return);
        QVERIFY(sheet.view.footerButton()->isEnabled());
        // markdown(2) is pasted after the typed entry, giving three entries in all: Entropy first,
        // then the two generated titles.
        sheet.paste(markdown(2));
        ViewTestSupport::saveShot(sheet.view, u"import-text-entered"_qs);

        // The click starts parsing in the background, and the checks below run before any
        // event-loop turn, so they observe the parsing state with every control disabled.
        QTest::mouseClick(sheet.view.footerButton(), Qt::LeftButton);
        // While parsing: the editor and the file button wait, the footer says so.
        QVERIFY(sheet.view.isParsing());
        QCOMPARE(sheet.view.footerButton()->text(), u"正在识别…"_qs);
        QVERIFY(!sheet.view.footerButton()->isEnabled());
        QVERIFY(!sheet.view.editor()->isEnabled());
        QCOMPARE(sheet.view.chooseButton()->text(), u"正在读取…"_qs);
        QVERIFY(!sheet.view.chooseButton()->isEnabled());
        // The parsing state is captured without letting events run; waitUntil then spins the loop
        // until the result has landed.
        saveShotNow(sheet.view, u"import-parsing"_qs);
        QVERIFY(ViewFixture::waitUntil([&] { return !sheet.view.isParsing(); }));

        QVERIFY(sheet.view.batch());
        // Three entries: one typed plus two from markdown(2), their titles joined with "、" in
        // editor order.
        QCOMPARE(sheet.view.count(), 3);
        QCOMPARE(sheet.view.previewTitleLine(), u"Entropy、概念1、概念2"_qs);
        QVERIFY(sheet.shown(sheet.view.previewBox()));
        // The unread-lines label stays hidden because an entry took every line of the text.
        QVERIFY(!sheet.shown(sheet.view.previewUnread()));
        QCOMPARE(sheet.view.footerButton()->text(), u"收录到岚页"_qs);
        QVERIFY(sheet.view.footerButton()->isEnabled());
        QVERIFY(sheet.view.editor()->isEnabled());
        ViewTestSupport::saveShot(sheet.view, u"import-notes-parsed"_qs);

        // A single keystroke drops the preview and puts the footer back to its preview label, so a
        // shown batch always matches the editor's text.
        QTest::keyClick(sheet.view.editor(), Qt::Key_X);
        QVERIFY(!sheet.view.hasPreview());
        QVERIFY(!sheet.shown(sheet.view.previewBox()));
        QCOMPARE(sheet.view.footerButton()->text(), u"预览词条"_qs);
    }

    // No-break spaces and line separators typed or pasted reach the parser as they are.
    void rawTextReachesTheParser()
    {
        ViewFixture fixture;
        Sheet sheet(fixture.start());
        QVERIFY(sheet.show());
        // The title holds U+00A0 and the summary U+2028. Both must reach the batch untouched, and
        // text() must return the pasted string unchanged, trailing newline included.
        const QString json = u"{\"entries\":[{\"title\":\"熵\u00A0值\",\"summary\":\"一\u2028二\"}]}\n"_qs;
        sheet.paste(json);
        QVERIFY(sheet.previewNow());
        // QVERIFY2 prints the sheet's issue when no batch results, so a failure shows why parsing
        // refused.
        QVERIFY2(sheet.view.batch(), qPrintable(sheet.view.issue().value_or(QString())));
        QCOMPARE(sheet.view.batch()->entries.at(0).title, u"熵\u00A0值"_qs);
        QCOMPARE(sheet.view.batch()->entries.at(0).summary, u"一\u2028二"_qs);
        QCOMPARE(sheet.view.text(), json);
    }

    // Eight entries list every title, nine list eight followed by the suffix, and zero uses "[]",
    // whose title line is empty.
    void titleLine_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("line");
        QTest::newRow("eight") << 8 << u"概念1、概念2、概念3、概念4、概念5、概念6、概念7、概念8"_qs;
        QTest::newRow("nine") << 9 << u"概念1、概念2、概念3、概念4、概念5、概念6、概念7、概念8 等"_qs;
        QTest::newRow("none") << 0 << QString();
    }
    // Up to eight titles, then " 等"; "[]" is a batch of none that can still be imported.
    void titleLine()
    {
        QFETCH(int, entries);
        QFETCH(QString, line);
        ViewFixture fixture;
        Sheet sheet(fixture.start());
        QVERIFY(sheet.show());
        // With zero entries "[]" is pasted; it parses to a batch of zero entries, and the footer
        // stays enabled to import it.
        sheet.paste(entries ? markdown(entries) : u"[]"_qs);
        QVERIFY(sheet.previewNow());
        QVERIFY(sheet.view.batch());
        QCOMPARE(sheet.view.count(), entries);
        QCOMPARE(sheet.view.previewTitleLine(), line);
        QCOMPARE(sheet.view.previewTitles()->text(), line);
        QVERIFY(sheet.view.footerButton()->isEnabled());
        if (entries == 9) {
            // With nine titles, the label must fit in at most three lines at its current width.
            QVERIFY(sheet.view.previewTitles()->lineCount(sheet.view.previewTitles()->width()) <= 3);
            ViewTestSupport::saveShot(sheet.view, u"import-notes-nine"_qs);
        }
    }

    // A pasted backup is previewed as one; one of another version fails in the library, and the sheet
    // stays open with its preview.
    void pastedBackupThatFails()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        Sheet sheet(model);
        QVERIFY(sheet.show());
        // The version-2 fixture is recognised as an archive rather than a batch, and count()
        // reports 1 for it.
        sheet.paste(contentsOf(archive(u"version-2.json"_qs)));
        QVERIFY(sheet.previewNow());
        QVERIFY(sheet.view.archive());
        QVERIFY(!sheet.view.batch());
        QCOMPARE(sheet.view.count(), 1);
        ViewTestSupport::saveShot(sheet.view, u"import-backup-pasted"_qs);
        // The library's refusal reaches the model asynchronously, so QTRY waits for the error and
        // for saving to end before the message is compared.
        QTest::mouseClick(sheet.view.footerButton(), Qt::LeftButton);
        QTRY_VERIFY(model.error().has_value());
        QTRY_VERIFY(!model.isSaving());
        QCOMPARE(*model.error(), u"不支持这个备份版本。"_qs);
        // The failure leaves the sheet open with its archive and preview intact.
        QVERIFY(sheet.view.isVisible());
        QVERIFY(sheet.view.archive());
        QVERIFY(sheet.shown(sheet.view.previewBox()));
    }

    // Importing notes stores them and closes the sheet; Return does not import.
    void importingNotes()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        Sheet sheet(model);
        QVERIFY(sheet.show());
        sheet.paste(markdown(2));
        QVERIFY(sheet.previewNow());
        // Return pressed on the sheet and again on the focused footer button must not import:
        // afterwards the model is not saving and the sheet is still visible.
        sheet.view.footerButton()->setFocus();
        QTest::keyClick(&sheet.view, Qt::Key_Return);
        QTest::keyClick(sheet.view.footerButton(), Qt::Key_Return);
        QVERIFY(!model.isSaving());
        QVERIFY(sheet.view.isVisible());

        // The spy and the toast log are created before the click, so they record the finished
        // signal and the toast the import produces.
        QSignalSpy finished(&sheet.view, &QDialog::finished);
        AppTestSupport::ToastLog toasts(model);
        QTest::mouseClick(sheet.view.footerButton(), Qt::LeftButton);
        // Saving starts on the click itself; while it runs, the footer, editor and choose button
        // are all disabled.
        QVERIFY(model.isSaving());
        QCOMPARE(sheet.view.footerButton()->text(), u"正在收录…"_qs);
        QVERIFY(!sheet.view.footerButton()->isEnabled());
        QVERIFY(!sheet.view.editor()->isEnabled());
        QVERIFY(!sheet.view.chooseButton()->isEnabled());
        saveShotNow(sheet.view, u"import-importing"_qs);
        // finished is emitted once with Accepted, the toast reports 2 imported and 0 skipped, and
        // the store then holds 2 entries.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
        QCOMPARE(toasts.texts(), QStringList{u"收录 2 个词条，跳过 0 个已有词条"_qs});
        QCOMPARE(fixture.direct().stats().entries, 2);
    }

    // A chosen backup file shows its card; "改为粘贴笔记" empties the editor, even of text typed before;
    // importing the file restores it and closes the sheet.
    void backupFile()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        Sheet sheet(model);
        QVERIFY(sheet.show());
        sheet.paste(markdown(1));
        QVERIFY(sheet.previewNow());
        QVERIFY(sheet.view.batch());

        // Choosing the backup replaces the pasted batch: no batch remains, the file archive is
        // set, and count() is 3, with two separators in the title line for three titles.
        QVERIFY(sheet.choose(archive(u"backup.json"_qs)));
        // The chooser received the view's own nameFilters.
        QCOMPARE(sheet.chooser.filters, ImportView::nameFilters());
        // Notes first; any other file can still be picked.
        QCOMPARE(sheet.chooser.filters.first(), u"笔记和备份 (*.json *.md *.markdown *.txt)"_qs);
        QVERIFY(sheet.chooser.filters.contains(u"所有文件 (*)"_qs));
        QVERIFY(!sheet.view.batch());
        QVERIFY(sheet.view.fileArchive());
        QCOMPARE(sheet.view.count(), 3);
        QCOMPARE(sheet.view.previewTitleLine().count(u'、'), 2);
        QVERIFY(sheet.shown(sheet.view.fileCard()));
        QVERIFY(!sheet.shown(sheet.view.editor()));
        QCOMPARE(sheet.view.footerButton()->text(), u"收录到岚页"_qs);
        ViewTestSupport::saveShot(sheet.view, u"import-backup-file"_qs);
        {
            // Inside this block the probe has the model report saving, and the paste-instead
            // button must be disabled meanwhile.
            AppModelProbe saving(model, AppModelProbe::Flag::Saving);
            QVERIFY(!sheet.view.pasteInsteadButton()->isEnabled());
        }

        // After this click the editor is really empty: characterCount() is 1 because a
        // QTextDocument always holds one closing paragraph separator.
        QTest::mouseClick(sheet.view.pasteInsteadButton(), Qt::LeftButton);
        QVERIFY(!sheet.view.fileArchive());
        QVERIFY(!sheet.view.filePath());
        QVERIFY(sheet.shown(sheet.view.editor()));
        QCOMPARE(sheet.view.editor()->document()->characterCount(), 1);
        QCOMPARE(sheet.view.text(), QString());
        QVERIFY(!sheet.view.footerButton()->isEnabled());

        // The file is chosen again and imported; the restore toast reports 3 entries restored and
        // 0 existing ones kept.
        QVERIFY(sheet.choose(archive(u"backup.json"_qs)));
        QSignalSpy finished(&sheet.view, &QDialog::finished);
        AppTestSupport::ToastLog toasts(model);
        QTest::mouseClick(sheet.view.footerButton(), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
        QCOMPARE(toasts.texts(), QStringList{u"恢复 3 个词条，保留 0 个已有词条"_qs});
    }

    // One Markdown file and one JSON batch file; both must go into the editor unchanged with no
    // issue and no preview, and previewing afterwards yields a batch.
    void noteFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("Markdown") << archive(u"notes.md"_qs);
        QTest::newRow("JSON notes") << archive(u"notes-batch.json"_qs);
    }
    // A note file goes into the editor as it is, without a preview.
    void noteFiles()
    {
        QFETCH(QString, file);
        ViewFixture fixture;
        Sheet sheet(fixture.start());
        QVERIFY(sheet.show());
        QVERIFY(sheet.choose(file));
        QCOMPARE(sheet.view.issue(), std::nullopt);
        QCOMPARE(sheet.view.text(), contentsOf(file));
        QCOMPARE(sheet.view.editor()->toPlainText(), contentsOf(file));
        QVERIFY(!sheet.view.hasPreview());
        QCOMPARE(sheet.view.footerButton()->text(), u"预览词条"_qs);
        QVERIFY(sheet.view.footerButton()->isEnabled());
        QVERIFY(sheet.previewNow());
        QVERIFY(sheet.view.batch());
    }

    // A large file goes into the editor in pieces, the sheet reading meanwhile and saying so; a large
    // paste too, as one undo step.
    void largeTextsInPieces()
    {
        ViewFixture fixture;
        Sheet sheet(fixture.start());
        QVERIFY(sheet.show());
        // 12,000 generated entries make the text more than four pieces long, so the editor fills
        // over several steps.
        const QString notes = markdown(12'000);
        QVERIFY(notes.size() > 4 * ImportEditor::pieceSize);
        // The temporary folder and the file are removed when dir goes out of scope; the inner
        // block closes the file so its bytes are on disk before choose reads it.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"big.md"_qs);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(notes.toUtf8());
        }
        bool sawFilling = false;
        // The handler checks the sheet's state at the moment filling begins. It is disconnected
        // right after the file is read, so it does not run again for the paste below.
        const QMetaObject::Connection watch = connect(sheet.view.editor(), &ImportEditor::fillingChanged, this, [&](bool filling) {
            if (filling) {
                sawFilling = true;
                QVERIFY(sheet.view.isParsing());
                QVERIFY(!sheet.view.chooseButton()->isEnabled());
                QVERIFY(!sheet.view.footerButton()->isEnabled());
                QCOMPARE(sheet.view.footerButton()->text(), u"正在读取…"_qs);
                QCOMPARE(sheet.view.footerButton()->accessibleName(), u"正在读取…"_qs);
            }
        });
        // Once choose returns, the whole file is in the editor and every control is enabled again.
        QVERIFY(sheet.choose(path));
        disconnect(watch);
        QVERIFY(sawFilling);
        QCOMPARE(sheet.view.editor()->toPlainText(), notes);
        QCOMPARE(sheet.view.text(), notes);
        QVERIFY(sheet.view.footerButton()->isEnabled());
        QVERIFY(sheet.view.editor()->isEnabled());
        QVERIFY(!sheet.view.editor()->isReadOnly());

        // Select-all then paste replaces the text with the notes plus one more entry; filling
        // begins at once, with the footer disabled and showing the reading label.
        sheet.view.editor()->selectAll();
        QGuiApplication::clipboard()->setText(notes + u"## 最后\n补充。"_qs);
        sheet.view.editor()->paste();
        QVERIFY(sheet.view.editor()->isFilling());
        QVERIFY(!sheet.view.footerButton()->isEnabled());
        QCOMPARE(sheet.view.footerButton()->text(), u"正在读取…"_qs);
        saveShotNow(sheet.view, u"import-reading-text"_qs);
        // After filling, the preview counts 12,001 entries, and one undo brings back the file's
        // text, so the pieces form a single undo step.
        QTRY_VERIFY(!sheet.view.editor()->isFilling());
        QCOMPARE(sheet.view.footerButton()->text(), u"预览词条"_qs);
        QCOMPARE(sheet.view.text(), notes + u"## 最后\n补充。"_qs);
        QVERIFY(sheet.previewNow());
        QCOMPARE(sheet.view.count(), 12'001);
        sheet.view.editor()->undo();
        QCOMPARE(sheet.view.editor()->toPlainText(), notes);
    }

    // Cancelling the panel changes nothing.
    void cancelledPanel()
    {
        ViewFixture fixture;
        Sheet sheet(fixture.start());
        QVERIFY(sheet.show());
        sheet.paste(markdown(1));
        QVERIFY(sheet.previewNow());
        // With no path returned, the chooser is called exactly once, and the batch, text and
        // parsing state stay as they were.
        QVERIFY(sheet.choose(std::nullopt));
        QCOMPARE(sheet.chooser.calls, 1);
        QVERIFY(sheet.view.batch());
        QCOMPARE(sheet.view.text(), markdown(1));
        QVERIFY(!sheet.view.isParsing());
    }

    // kind selects how the chosen path is made; issue is the exact message expected under the
    // editor.
    void fileProblems_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("issue");
        QTest::newRow("FIFO") << u"fifo"_qs << u"只能导入普通文件；文件夹、管道和设备无法读取。"_qs;
        QTest::newRow("folder") << u"folder"_qs << u"只能导入普通文件；文件夹、管道和设备无法读取。"_qs;
        QTest::newRow("over 64 MB") << u"large"_qs << u"普通笔记文件最多 64 MB；整库迁移请使用岚页 JSON 备份。"_qs;
        QTest::newRow("not UTF-8") << u"latin1"_qs << u"文件不是有效的 UTF-8 文本，无法导入。"_qs;
        QTest::newRow("damaged backup") << u"truncated"_qs << u"备份 JSON 不完整或格式无效。"_qs;
    }
    // A file that cannot be taken is an issue under the editor at once; the text stays as it was.
    void fileProblems()
    {
        QFETCH(QString, kind);
        QFETCH(QString, issue);
        ViewFixture fixture;
        Sheet sheet(fixture.start());
        QVERIFY(sheet.show());
        sheet.paste(u"原来的文字"_qs);
        QTemporaryDir dir;
        QString path = dir.filePath(u"notes.md"_qs);
        // A FIFO is made with mode 0600; the folder case uses the temporary folder itself; and the
        // large file is resized to 64,000,001 bytes without any data being written.
        if (kind == u"fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"folder") {
            path = dir.path();
        } else if (kind == u"large") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(64'000'001));
        } else if (kind == u"latin1") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The lone byte 0xE9 followed by a newline is not a valid UTF-8 sequence.
            file.write("## Caf\xE9\nune explication\n");
        } else {
            path = archive(u"truncated.json"_qs);
        }
        QVERIFY(sheet.choose(path));
        // The issue is set as soon as choose returns. The earlier text stays, no archive is kept,
        // and the choose button and editor remain enabled.
        QCOMPARE(sheet.view.issue(), std::optional<QString>(issue));
        QVERIFY(sheet.view.isVisible());
        QCOMPARE(sheet.view.text(), u"原来的文字"_qs);
        QVERIFY(!sheet.view.fileArchive());
        QVERIFY(sheet.view.chooseButton()->isEnabled());
        QVERIFY(sheet.view.editor()->isEnabled());
        if (kind == u"fifo")
            ViewTestSupport::saveShot(sheet.view, u"import-file-issue"_qs);
        // Any change of the text clears the issue.
        sheet.paste(u"。"_qs);
        // Pasting a single character is enough to clear the issue.
        QCOMPARE(sheet.view.issue(), std::nullopt);
    }

    // A result for text that has changed meanwhile is dropped; a closed sheet drops its results.
    void staleAndClosed()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        Sheet sheet(model);
        QVERIFY(sheet.show());
        sheet.paste(markdown(3));
        // The preview is started without waiting. Parsing disables the editor, so it is enabled by
        // hand to let text be inserted while the result is pending; the result, made for the old
        // text, must then leave neither a batch nor an issue.
        sheet.view.preview();
        sheet.view.editor()->setEnabled(true);
        sheet.view.editor()->insertPlainText(u"\n## 概念9\n补上的解释。\n"_qs);
        QVERIFY(ViewFixture::waitUntil([&] { return !sheet.view.isParsing(); }));
        QVERIFY(!sheet.view.batch());
        QVERIFY(!sheet.view.issue());

        // A second view shares the model and chooser and is deleted while its preview is still
        // parsing. A trivial background job is then run to completion, so the event loop turns
        // after the deletion and any pending result of that view has a chance to arrive.
        auto* closing = new ImportView(model, sheet.chooser);
        closing->show();
        closing->editor()->insertPlainText(markdown(2));
        closing->preview();
        delete closing;
        bool done = false;
        model.background<int>(&model, [] { return 0; }, [&](Outcome<int>) { done = true; });
        QVERIFY(fixture.wait(done));
    }

    // "关闭" and Escape close the sheet without importing.
    void closing()
    {
        ViewFixture fixture;
        AppModel& model = fixture.start();
        Sheet sheet(model);
        QVERIFY(sheet.show());
        sheet.paste(markdown(1));
        QVERIFY(sheet.previewNow());
        // Escape hides the sheet with the Rejected result.
        QTest::keyClick(&sheet.view, Qt::Key_Escape);
        QVERIFY(!sheet.view.isVisible());
        QCOMPARE(sheet.view.result(), int(QDialog::Rejected));

        // A second sheet on the same model is closed by its button; neither sheet imported, so the
        // store still holds 0 entries.
        Sheet again(model);
        QVERIFY(again.show());
        QTest::mouseClick(again.view.closeButton(), Qt::LeftButton);
        QVERIFY(!again.view.isVisible());
        QCOMPARE(fixture.direct().stats().entries, 0);
    }
};

// QTEST_MAIN creates the application object and runs each private slot; the moc include provides
// the Q_OBJECT code for a class declared in this .cpp.
QTEST_MAIN(ImportViewTest)
#include "tst_import_view.moc"
