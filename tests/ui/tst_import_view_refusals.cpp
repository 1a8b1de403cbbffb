// What the import sheet says of notes it cannot take whole: text it cannot read, entries that refuse
// the notes, lines that no entry takes, and note files that begin like JSON.
#include "ImportSheetTestSupport.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"

#include "ui/common/CappedScrollArea.h"
#include "ui/common/SelectableText.h"
#include "ui/common/TextBlock.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using ImportSheetTestSupport::markdown;
using ImportSheetTestSupport::Sheet;
using ViewTestSupport::ViewFixture;

namespace {

// The lines a text is laid out in, as they read (line breaking may be steered by characters no one
// sees).
QStringList laidOutLines(SelectableText* text)
{
    QTextDocument* document = text->document();
    document->documentLayout()->documentSize();
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.append(block.text().mid(line.textStart(), line.textLength()).remove(QChar(0x2060)));
        }
    }
    return lines;
}

}

class ImportViewRefusalsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseProblems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("issue");
        QTest::newRow("JSON that is no batch")
            << u"  {\"title\": \"熵\"}"_qs << u"JSON 应为包含 entries 数组的对象，或词条数组。每个词条至少需要 title 和 summary。"_qs;
        QTest::newRow("Markdown without entries")
            << u"只是一段话。"_qs << u"没有找到词条。请使用「## 词名」或「1. **词名**」开头，下一行写解释。"_qs;
        QTest::newRow("Markdown section heading without text")
            << u"## 深度学习概念的通俗解释\n### 张量\n多维数组。"_qs << u"「深度学习概念的通俗解释」：请写下一句话解释。"_qs;
    }
    // What cannot be parsed is an issue; the footer stays on "预览词条".
    void parseProblems()
    {
        QFETCH(QString, text);
        QFETCH(QString, issue);
        ViewFixture fixture;
        Sheet sheet(fixture.start());
        QVERIFY(sheet.show());
        sheet.paste(text);
        QVERIFY(sheet.previewNow());
        QCOMPARE(sheet.view.issue(), std::optional<QString>(issue));
        QVERIFY(!sheet.view.hasPreview());
        QCOMPARE(sheet.view.footerButton()->text(), u"预览词条"_qs);
        QVERIFY(sheet.view.footerButton()->isEnabled());
        ViewTestSupport::saveShot(sheet.view, u"import-parse-issue"_qs);
    }

    // A refusal lists every entry that refuses the notes, under a label, with no title split across
    // lines; a long list scrolls under the editor, which keeps its height.
    void refusalNamesEveryEntry()
    {
        ViewFixture fixture;
        Sheet sheet(fixture.start());
        QVERIFY(sheet.show());
        QString text;
        for (int i = 1; i <= 60; ++i)
            text += u"## 章节%1\n"_qs.arg(i);
        sheet.paste(text + u"### 熵\n无序程度。"_qs);
        QVERIFY(sheet.previewNow());
        QVERIFY(!sheet.view.hasPreview());
        QVERIFY(sheet.view.issue());
        const QStringList issue = sheet.view.issue()->split(QLatin1Char('\n'));
        QCOMPARE(issue.size(), 2);
        QVERIFY(issue[1].startsWith(u"全部："_qs));
        for (int i = 1; i <= 60; ++i)
            QVERIFY(issue[1].contains(u"「章节%1」"_qs.arg(i)));

        CappedScrollArea* area = sheet.view.issueArea();
        auto* shown = qobject_cast<SelectableText*>(area->widget());
        QVERIFY(shown);
        QVERIFY(sheet.shown(area));
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        QVERIFY(area->height() < shown->height());
        QVERIFY(sheet.view.editor()->height() >= 270);
        const QStringList lines = laidOutLines(shown);
        QVERIFY(lines.size() > 4);
        for (const QString& line : lines)
            QVERIFY2(line.count(u'「') == line.count(u'」'), qPrintable(line));
        ViewTestSupport::saveShot(sheet.view, u"import-refusal-many"_qs);

        // What is copied is the message as it reads.
        shown->selectAll();
        shown->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), *sheet.view.issue());

        // A short refusal takes only its own lines.
        sheet.view.editor()->clear();
        sheet.paste(u"## 甲\n## 乙\n解释"_qs);
        QVERIFY(sheet.previewNow());
        QCOMPARE(sheet.view.issue()->count(QLatin1Char('\n')), 0);
        QCOMPARE(area->verticalScrollBar()->maximum(), 0);
        QVERIFY(area->height() < 30);
    }

    // A screen reader or a braille display gets the refusal as written: the characters that keep its
    // quotes on one line are not in its text, and offsets count the message's own characters.
    void refusalAsScreenReadersRead()
    {
        ViewFixture fixture;
        Sheet sheet(fixture.start());
        QVERIFY(sheet.show());
        sheet.paste(u"只是一段话。"_qs);
        QVERIFY(sheet.previewNow());
        QVERIFY(sheet.view.issue());
        const QString issue = *sheet.view.issue();
        auto* shown = qobject_cast<SelectableText*>(sheet.view.issueArea()->widget());
        QVERIFY(shown->toPlainText().contains(QChar(0x2060)));

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(shown);
        QVERIFY(accessible && accessible->textInterface());
        QAccessibleTextInterface* text = accessible->textInterface();
        QCOMPARE(text->characterCount(), issue.size());
        QCOMPARE(text->text(0, text->characterCount()), issue);
        QCOMPARE(accessible->text(QAccessible::Value), issue);
        QCOMPARE(accessible->text(QAccessible::Name), issue);
        QVERIFY(accessible->state().readOnly && accessible->state().selectableText);

        // A quoted title read on its own, by its offsets, and by the line it is laid out on.
        const int start = int(issue.indexOf(u"## 词名"_qs));
        const int end = start + 5;
        QCOMPARE(text->text(start, end), u"## 词名"_qs);
        int from = -1;
        int to = -1;
        QCOMPARE(text->textAtOffset(start + 3, QAccessible::CharBoundary, &from, &to), u"词"_qs);
        QCOMPARE(std::pair(from, to), std::pair(start + 3, start + 4));
        QCOMPARE(text->textAfterOffset(start + 3, QAccessible::CharBoundary, &from, &to), u"名"_qs);
        QCOMPARE(text->textBeforeOffset(start + 3, QAccessible::CharBoundary, &from, &to), u" "_qs);
        QStringList lines;
        for (int offset = 0; offset < text->characterCount(); offset = to) {
            lines.append(text->textAtOffset(offset, QAccessible::LineBoundary, &from, &to));
            QVERIFY(to > offset);
        }
        QCOMPARE(lines.join(QString()), issue);
        QCOMPARE(lines, laidOutLines(shown));

        // A selection made by the reader is the one on screen, and back.
        text->setSelection(0, start, end);
        QCOMPARE(shown->textCursor().selectedText().remove(QChar(0x2060)), u"## 词名"_qs);
        text->selection(0, &from, &to);
        QCOMPARE(std::pair(from, to), std::pair(start, end));
        QCOMPARE(text->cursorPosition(), end);
        QCOMPARE(text->offsetAtPoint(text->characterRect(start + 4).center()), start + 4);
    }

    // Lines that no entry takes are counted in the preview before anything is imported; the count of a
    // whole course file is shown whole.
    void unreadLines()
    {
        ViewFixture fixture;
        Sheet sheet(fixture.start());
        QVERIFY(sheet.show());
        QTemporaryDir dir;
        const QString course = TestSupport::courseNotes();
        QVERIFY(course.toUtf8().size() > 55'000);
        QVERIFY(sheet.choose(TestSupport::writeFile(dir, u"machine-learning-course.md"_qs, course.toUtf8())));
        QCOMPARE(sheet.view.text(), course);
        QVERIFY(sheet.previewNow());
        QVERIFY(sheet.view.batch());
        QCOMPARE(sheet.view.count(), 1);
        QCOMPARE(sheet.view.previewTitleLine(), u"分类"_qs);
        QVERIFY(!sheet.view.unread().isEmpty());
        QCOMPARE(sheet.view.previewUnread()->text(), sheet.view.unread());
        QVERIFY(sheet.shown(sheet.view.previewUnread()));
        QVERIFY(!sheet.view.previewUnread()->isElided(sheet.view.previewUnread()->width()));
        QVERIFY(sheet.view.footerButton()->isEnabled());
        ViewTestSupport::saveShot(sheet.view, u"import-notes-unread"_qs);

        // Any change of the text takes the preview away, and notes read whole say nothing of it.
        sheet.paste(u"\n"_qs);
        QCOMPARE(sheet.view.unread(), QString());
        sheet.view.editor()->clear();
        sheet.paste(markdown(2));
        QVERIFY(sheet.previewNow());
        QCOMPARE(sheet.view.unread(), QString());
        QVERIFY(!sheet.shown(sheet.view.previewUnread()));
    }

    void noteFilesBeginningLikeJson_data()
    {
        QTest::addColumn<QByteArray>("notes");
        QTest::addColumn<QString>("issue");  // empty when the file is read into the editor
        QTest::newRow("Markdown after a template tag") << QByteArray("{{< toc >}}\n\n## 熵\n无序程度。\n") << QString();
        QTest::newRow("Markdown after [toc]") << QByteArray("[toc]\n\n## 熵\n无序程度。\n") << QString();
        // The backup reader's error, as for any file that begins with "{" and is no JSON.
        QTest::newRow("Python dict") << QByteArray("{'title': '熵', 'summary': '无序程度'}\n")
                                     << u"数据无法读取：不是有效的 JSON（illegal number）。"_qs;
    }
    // A note file that begins with "{" or "[" and that Markdown reads goes into the editor; near-JSON
    // is refused as the JSON it was meant to be, the text staying as it was.
    void noteFilesBeginningLikeJson()
    {
        QFETCH(QByteArray, notes);
        QFETCH(QString, issue);
        ViewFixture fixture;
        Sheet sheet(fixture.start());
        QVERIFY(sheet.show());
        QTemporaryDir dir;
        QVERIFY(sheet.choose(TestSupport::writeFile(dir, u"notes.md"_qs, notes)));
        QVERIFY(!sheet.view.fileArchive());
        if (!issue.isEmpty()) {
            QCOMPARE(sheet.view.issue(), std::optional<QString>(issue));
            QCOMPARE(sheet.view.text(), QString());
            return;
        }
        QCOMPARE(sheet.view.issue(), std::nullopt);
        QCOMPARE(sheet.view.text(), QString::fromUtf8(notes));
        QVERIFY(sheet.previewNow());
        QVERIFY(sheet.view.batch());
        QCOMPARE(sheet.view.previewTitleLine(), u"熵"_qs);
    }
};

QTEST_MAIN(ImportViewRefusalsTest)
#include "tst_import_view_refusals.moc"
