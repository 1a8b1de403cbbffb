/*
 * Checks the Markdown document LibraryExport::markdown makes from an archive, byte for byte in
 * UTF-8. Each expected document opens with the same top heading and a blank line; every entry that
 * is not trashed follows in archive order as a level-two heading of its title, with the English
 * name in full-width parentheses when there is one, its summary, the filled blocks under bold
 * labels, and a rule. Each archive also holds one reading collection, which none of the expected
 * documents shows.
 */
#include "TestSupport.h"

#include "core/io/LibraryExport.h"

#include <QTest>

namespace {

// Builds an entry whose id and content id are both its title; every other field keeps its default.
Entry entry(const QString& title, const QString& summary, const QString& english = QString())
{
    Entry result;
    result.id = title;
    result.content.id = title;
    result.content.title = title;
    result.content.summary = summary;
    result.content.english = english;
    return result;
}

Entry trashed(Entry e)
{
    // Setting deletedAt is what makes the export skip the entry in the rows below.
    e.deletedAt = 1'780'000'000.0;
    return e;
}

}

class MarkdownExportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void documents_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QByteArray>("expected");

        // An archive with nothing to export still gives the top heading and its blank line.
        QTest::newRow("no entries") << QList<Entry>() << QByteArray("# 岚页概念词典\n\n");
        QTest::newRow("trashed only") << QList<Entry>{trashed(entry(u"熵"_qs, u"乱"_qs))}
                                      << QByteArray("# 岚页概念词典\n\n");
        QTest::newRow("title, English name and summary")
            << QList<Entry>{entry(u"熵"_qs, u"系统有多乱。"_qs, u"Entropy"_qs)}
            << QByteArray("# 岚页概念词典\n\n## 熵（Entropy）\n\n系统有多乱。\n\n---\n\n");
        QTest::newRow("no English name")
            << QList<Entry>{entry(u"熵"_qs, u"乱"_qs)} << QByteArray("# 岚页概念词典\n\n## 熵\n\n乱\n\n---\n\n");
        // The summary is written even when empty: heading, blank line, empty summary, blank line,
        // then the rule.
        QTest::newRow("empty summary still takes its lines")
            << QList<Entry>{entry(u"熵"_qs, QString())} << QByteArray("# 岚页概念词典\n\n## 熵\n\n\n\n---\n\n");

        Entry full = entry(u"缓存"_qs, u"近处的副本。"_qs, u"Cache"_qs);
        full.content.personalNote = u"我的话"_qs;
        full.content.sourceURL = u"https://example.com/a/b"_qs;
        full.content.sourceTitle = u"示例概念笔记"_qs;
        full.content.caveat = u"会过期"_qs;
        full.content.details = u"层级\n存储"_qs;
        full.content.analogy = u"灶台边的盐"_qs;
        full.content.aliases = {u"高速缓存"_qs};
        full.content.category = u"计算机"_qs;
        full.content.kind = EntryKind::Comparison;
        full.content.sourceExcerpt = u"摘录"_qs;
        full.content.relatedIDs = {u"x"_qs};
        full.favorite = true;
        // Aliases, category, kind, excerpt, related IDs and the favourite mark are set but not
        // written; the six written blocks appear in a fixed order (analogy, details, caveat,
        // source title, source URL, personal note), not in the order the fields were set.
        QTest::newRow("every block, in table order")
            << QList<Entry>{full}
            << QByteArray("# 岚页概念词典\n\n## 缓存（Cache）\n\n近处的副本。\n\n"
                          "**打个比方**\n\n灶台边的盐\n\n**再深一层**\n\n层级\n存储\n\n**比喻的边界**\n\n会过期\n\n"
                          "**来自哪里**\n\n示例概念笔记\n\n**来源链接**\n\nhttps://example.com/a/b\n\n"
                          "**我的理解**\n\n我的话\n\n---\n\n");

        Entry noteOnly = entry(u"熵"_qs, u"乱"_qs);
        noteOnly.content.personalNote = u"想想抽屉"_qs;
        QTest::newRow("personal note alone")
            << QList<Entry>{noteOnly} << QByteArray("# 岚页概念词典\n\n## 熵\n\n乱\n\n**我的理解**\n\n想想抽屉\n\n---\n\n");

        Entry spaces = entry(u"熵"_qs, u"乱"_qs);
        spaces.content.caveat = u"  "_qs;
        // A caveat of two spaces is written as is: no trimming decides whether a block is empty.
        QTest::newRow("a field of spaces is not empty")
            << QList<Entry>{spaces} << QByteArray("# 岚页概念词典\n\n## 熵\n\n乱\n\n**比喻的边界**\n\n  \n\n---\n\n");

        // Nothing is escaped: Markdown characters, the spaces of the English name, the CR LF and
        // U+2028 are copied into the document, the last as its three UTF-8 bytes.
        Entry markdown = entry(u"**粗** #"_qs, u"# 不是标题\n---\n*x*"_qs, u" (E) "_qs);
        markdown.content.analogy = u"  - 列表\r\n\u2028"_qs;
        QTest::newRow("Markdown characters copied unchanged")
            << QList<Entry>{markdown}
            << QByteArray("# 岚页概念词典\n\n## **粗** #（ (E) ）\n\n# 不是标题\n---\n*x*\n\n"
                          "**打个比方**\n\n  - 列表\r\n\xE2\x80\xA8\n\n---\n\n");

        QTest::newRow("archive order, trashed entries skipped")
            << QList<Entry>{entry(u"乙"_qs, u"二"_qs), trashed(entry(u"丙"_qs, u"三"_qs)), entry(u"甲"_qs, u"一"_qs)}
            << QByteArray("# 岚页概念词典\n\n## 乙\n\n二\n\n---\n\n## 甲\n\n一\n\n---\n\n");
    }

    void documents()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QByteArray, expected);
        LibraryArchive archive;
        archive.entries = entries;
        // The same collection is added to every row's archive, and no expected document contains
        // any of its text.
        archive.collections.append(ReadingCollection{u"c"_qs, u"集"_qs, u"副"_qs, {u"熵"_qs}, 0});
        QCOMPARE(LibraryExport::markdown(archive).toUtf8(), expected);
    }
};

QTEST_GUILESS_MAIN(MarkdownExportTest)
#include "tst_markdown_export.moc"
