/*
 * Checks how LibraryImport reads notes: decode for JSON batches, parseMarkdown, which returns a
 * batch or throws a LibraryError, and readMarkdown, which returns a NoteReading with an optional
 * batch, its refusal message and counts of lines no entry took. Markdown rows flatten each entry
 * into one pipe-joined string of title, English name, category, summary and explanation (the
 * analogy field), with the source address added in some slots, so a row compares whole entries in
 * order. Refusals are compared through failureOf, which turns a thrown LibraryError into its
 * description. codeBlocks reuses markdownLines with its own rows.
 */
#include "TestSupport.h"

#include "core/io/LibraryImport.h"
#include "core/model/LibraryError.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// Every JSON failure in jsonFailures gives this one message, whatever made the input unreadable.
const QString jsonMessage =
    QStringLiteral("JSON 应为包含 entries 数组的对象，或词条数组。每个词条至少需要 title 和 summary。");
// The refusal when a Markdown note holds no entry title at all.
const QString noEntryMessage = QStringLiteral("没有找到词条。请使用「## 词名」或「1. **词名**」开头，下一行写解释。");

// Rows: the note, then per entry "title|english|category|summary|analogy", and the collection title.
void addMarkdownColumns()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("collectionTitle");
}

// Twenty terms, so a refusal of them all names the first three and gives the count 20.
const QStringList economicsTerms{u"供给与需求"_qs, u"弹性"_qs, u"机会成本"_qs, u"边际效用"_qs, u"沉没成本"_qs,
                                 u"比较优势"_qs, u"通货膨胀"_qs, u"货币乘数"_qs, u"外部性"_qs, u"公共物品"_qs,
                                 u"垄断"_qs, u"寡头"_qs, u"价格歧视"_qs, u"消费者剩余"_qs, u"生产者剩余"_qs,
                                 u"无谓损失"_qs, u"帕累托最优"_qs, u"纳什均衡"_qs, u"逆向选择"_qs, u"道德风险"_qs};

// A glossary whose terms each lack their explanation, and one that has it.
QString glossary(const QStringList& terms = economicsTerms)
{
    // Each term heading is followed by a blank line only, so none of them has an explanation.
    QString text = u"# 经济学词汇表\n\n"_qs;
    for (const QString& term : terms)
        text += u"## "_qs + term + u"\n\n"_qs;
    // The last heading has a line under it, so the note is refused for the terms alone and not for
    // lacking any entry.
    return text + u"## 稀缺\n资源有限而欲望无限。\n"_qs;
}

// 「甲」「乙」… for the first `count` terms.
QString quotedTerms(const QStringList& terms, qsizetype count)
{
    QString quoted;
    // mid() gives fewer terms when the list is shorter than count.
    for (const QString& term : terms.mid(0, count))
        quoted += u"「"_qs + term + u"」"_qs;
    return quoted;
}

// Returns the description of a thrown LibraryError, or "(no error)" when the call returns; any
// other exception leaves this function and fails the test.
QString failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const LibraryError& error) {
        return error.description();
    }
    return QStringLiteral("(no error)");
}

}

class NoteImportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    // JSON notes.

    void jsonBatches_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("collectionTitle"); // "(none)" when absent
        QTest::addColumn<QString>("collectionSubtitle");
        // An empty array and an empty entries array decode to no entries without an error; a null
        // collection title or subtitle counts as absent.
        QTest::newRow("empty array") << QByteArray("[]") << QStringList() << u"(none)"_qs << u"(none)"_qs;
        QTest::newRow("empty entries") << QByteArray(R"({"entries":[]})") << QStringList() << u"(none)"_qs << u"(none)"_qs;
        QTest::newRow("null titles") << QByteArray(R"({"entries":[],"collectionTitle":null,"collectionSubtitle":null})")
                                     << QStringList() << u"(none)"_qs << u"(none)"_qs;
        // An unknown member ("other") is ignored, the title keeps its spaces, an empty summary is
        // accepted and a known kind is read.
        QTest::newRow("batch")
            << QByteArray(R"({"collectionTitle":"读书会","collectionSubtitle":"第三周","other":1,)"
                          R"("entries":[{"title":"熵","summary":"乱的程度"},{"title":" 缓存 ","summary":"","kind":"comparison"}]})")
            << QStringList{u"熵"_qs, u" 缓存 "_qs} << u"读书会"_qs << u"第三周"_qs;
        QTest::newRow("bare array")
            << QByteArray(R"([{"title":"熵","summary":"乱的程度","aliases":["混乱度"]}])")
            << QStringList{u"熵"_qs} << u"(none)"_qs << u"(none)"_qs;
    }

    void jsonBatches()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, titles);
        QFETCH(QString, collectionTitle);
        QFETCH(QString, collectionSubtitle);
        const ImportBatch batch = LibraryImport::decode(json);
        QStringList decoded;
        for (const EntryDraft& draft : batch.entries)
            decoded.append(draft.title);
        QCOMPARE(decoded, titles);
        QCOMPARE(batch.collectionTitle.value_or(u"(none)"_qs), collectionTitle);
        QCOMPARE(batch.collectionSubtitle.value_or(u"(none)"_qs), collectionSubtitle);
    }

    void jsonDraftsAreNotValidatedHere()
    {
        // decode keeps an empty title, summary and category as given; validation happens
        // elsewhere.
        const ImportBatch batch = LibraryImport::decode(QByteArray(R"([{"title":"","summary":"","category":""}])"));
        QCOMPARE(batch.entries.size(), 1);
        QCOMPARE(batch.entries[0].category, QString());
    }

    void jsonFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no entries") << QByteArray(R"({"collectionTitle":"读书会"})");
        // A lone entry object is not a batch: a batch is an object with an entries array or a bare
        // array of entries.
        QTest::newRow("single entry object") << QByteArray(R"({"title":"熵","summary":"乱的程度"})");
        QTest::newRow("element without summary") << QByteArray(R"([{"title":"熵"}])");
        QTest::newRow("entry without title") << QByteArray(R"({"entries":[{"summary":"乱的程度"}]})");
        QTest::newRow("entries not an array") << QByteArray(R"({"entries":{"title":"熵","summary":"x"}})");
        // A collection title that is a number fails the whole batch even though entries is a valid
        // empty array.
        QTest::newRow("title not text") << QByteArray(R"({"entries":[],"collectionTitle":3})");
        QTest::newRow("unknown kind") << QByteArray(R"([{"title":"熵","summary":"x","kind":"idea"}])");
        QTest::newRow("not JSON") << QByteArray("## 熵\n乱的程度");
        QTest::newRow("empty") << QByteArray();
        // A JSON string is valid JSON but neither an object nor an array, so it fails too.
        QTest::newRow("fragment") << QByteArray(R"("熵")");
    }

    void jsonFailures()
    {
        QFETCH(QByteArray, json);
        QCOMPARE(failureOf([&] { LibraryImport::decode(json); }), jsonMessage);
    }

    // Markdown notes.

    void workedExample()
    {
        // The top heading becomes the collection title and every entry's source title; the
        // numbered bold title splits at its full-width parentheses into title and English name;
        // the rule at the end carries nothing.
        const QString note = u"# 热力学笔记\n1. **熵（Entropy）**\n   - **大白话**：系统有多乱\n   - 越乱越难复原\n---"_qs;
        const ImportBatch batch = LibraryImport::parseMarkdown(note);
        QCOMPARE(batch.collectionTitle, std::optional<QString>(u"热力学笔记"_qs));
        QVERIFY(!batch.collectionSubtitle);
        QCOMPARE(batch.entries.size(), 1);
        const EntryDraft& draft = batch.entries[0];
        QVERIFY(!draft.id);
        QCOMPARE(draft.title, u"熵"_qs);
        QCOMPARE(draft.english, u"Entropy"_qs);
        // With no category heading the category defaults to 未分类, and no id is given.
        QCOMPARE(draft.category, u"未分类"_qs);
        QCOMPARE(draft.kind, EntryKind::Concept);
        // The summary drops the list marker and the bold label with its full-width colon.
        QCOMPARE(draft.summary, u"系统有多乱"_qs);
        // The explanation starts where the summary does and keeps later lines as written,
        // indentation and markers included.
        QCOMPARE(draft.analogy, u"系统有多乱\n   - 越乱越难复原"_qs);
        // The excerpt keeps the first line's marker and label; only the leading spaces are gone.
        QCOMPARE(draft.sourceExcerpt, u"- **大白话**：系统有多乱\n   - 越乱越难复原"_qs);
        QCOMPARE(draft.sourceTitle, u"热力学笔记"_qs);
        QVERIFY(draft.details.isEmpty() && draft.caveat.isEmpty() && draft.sourceURL.isEmpty()
                && draft.personalNote.isEmpty() && draft.aliases.isEmpty() && draft.relatedIDs.isEmpty());
    }

    void markdownLines_data()
    {
        addMarkdownColumns();
        // The source title every entry gets when the note has no top heading.
        const QString imported = u"导入的阅读笔记"_qs;

        QTest::newRow("body beginning in bold keeps its label removed")
            << u"## 熵\n**大白话**：系统有多乱\n越乱越难复原"_qs
            << QStringList{u"熵||未分类|系统有多乱|系统有多乱\n越乱越难复原"_qs} << imported;
        QTest::newRow("label with an ASCII colon")
            << u"## 熵\n- **大白话**:系统有多乱"_qs << QStringList{u"熵||未分类|系统有多乱|系统有多乱"_qs} << imported;
        QTest::newRow("single asterisk marker")
            << u"## 熵\n* 系统有多乱"_qs << QStringList{u"熵||未分类|系统有多乱|系统有多乱"_qs} << imported;
        // A marker alone on its line takes the line break and the next line's indentation with it,
        // so the text below becomes the summary.
        QTest::newRow("marker swallows the line break after it")
            << u"## 熵\n-\n   系统有多乱"_qs << QStringList{u"熵||未分类|系统有多乱|系统有多乱"_qs} << imported;
        // Only the first line's marker is removed; later markers stay in the explanation.
        QTest::newRow("only the first marker goes")
            << u"## 熵\n- 一\n- 二"_qs << QStringList{u"熵||未分类|一|一\n- 二"_qs} << imported;
        // Without numbered titles, headings of levels two to four are entry titles, and text
        // before the first one is dropped.
        QTest::newRow("headings without numbered titles")
            << u"前言被丢弃\n## 熵\n乱\n### 缓存\n近\n#### 复利\n滚"_qs
            << QStringList{u"熵||未分类|乱|乱"_qs, u"缓存||未分类|近|近"_qs, u"复利||未分类|滚|滚"_qs} << imported;
        // Once a numbered title appears, headings name categories: trailing spaces and backticks
        // go, the text under a category heading before any title is lost, and "2、" counts as a
        // number.
        QTest::newRow("numbered titles turn headings into categories")
            << u"## 经济学  \n1. **机会成本**\n放弃的最好选项\n### `计算机`\n丢失的文字\n2、 **缓存**\n近处的副本"_qs
            << QStringList{u"机会成本||经济学|放弃的最好选项|放弃的最好选项"_qs,
                           u"缓存||计算机|近处的副本|近处的副本"_qs}
            << imported;
        // Level five, a missing space after the number signs and an indented heading are no
        // titles, so they join the body of 熵.
        QTest::newRow("five number signs, no space, indented heading are body lines")
            << u"## 熵\n乱\n##### 词\n##词\n   ## 词"_qs
            << QStringList{u"熵||未分类|乱|乱\n##### 词\n##词\n   ## 词"_qs} << imported;
        QTest::newRow("indented numbered title counts")
            << u"  1. **熵**\n乱"_qs << QStringList{u"熵||未分类|乱|乱"_qs} << imported;
        // Without white space after the full stop the line is no title; it becomes body text of 甲
        // with its bold removed.
        QTest::newRow("no white space after the full stop")
            << u"## 甲\n1.**词**"_qs << QStringList{u"甲||未分类|1.词|1.词"_qs} << imported;
        QTest::newRow("full-width digit and ideographic space")
            << u"１２.\u3000**熵**\n乱"_qs << QStringList{u"熵||未分类|乱|乱"_qs} << imported;
        QTest::newRow("collection title read as a heading")
            << u"#  **热力学笔记**\n## 熵\n乱"_qs << QStringList{u"熵||未分类|乱|乱"_qs} << u"热力学笔记"_qs;
        // The last top heading wins, even "# " with nothing after it, which gives an empty
        // collection title rather than none.
        QTest::newRow("bare number sign and space")
            << u"# 旧\n## 熵\n乱\n# "_qs << QStringList{u"熵||未分类|乱|乱"_qs} << QString();
        // Blank lines, lines of spaces and thematic breaks of each form, with spaces or a tab
        // between their characters, leave nothing in the entry.
        QTest::newRow("blank lines and every thematic break vanish")
            << u"## 熵\n第一行\n\n   \n  ---  \n***\n- - -\n___\n* * *\n _\t_ _ \n-----\n第二行"_qs
            << QStringList{u"熵||未分类|第一行|第一行\n第二行"_qs} << imported;
        // Backticks are stripped from the title, and a trailing name in ASCII parentheses becomes
        // the English name.
        QTest::newRow("backticks and ASCII parentheses")
            << u"## `Foo` (bar)\n解释"_qs << QStringList{u"Foo|bar|未分类|解释|解释"_qs} << imported;
        QTest::newRow("English name keeps its spaces")
            << u"## 熵（ Entropy ）\n解释"_qs << QStringList{u"熵| Entropy |未分类|解释|解释"_qs} << imported;
        // Parentheses followed by more text give no English name; the title keeps them.
        QTest::newRow("text after the parenthesis")
            << u"## A（B）C\n解释"_qs << QStringList{u"A（B）C||未分类|解释|解释"_qs} << imported;
        QTest::newRow("unclosed parenthesis")
            << u"## 熵（Entropy\n解释"_qs << QStringList{u"熵（Entropy||未分类|解释|解释"_qs} << imported;
        QTest::newRow("a numbered title is the plain text after its number")
            << u"1. **A** 与 **B**\n解释"_qs << QStringList{u"A 与 B||未分类|解释|解释"_qs} << imported;
        QTest::newRow("CR LF")
            << u"## 熵\r\n第一行\r\n第二行\r\n"_qs << QStringList{u"熵||未分类|第一行|第一行\n第二行"_qs} << imported;
        // U+2028, U+0085, U+2029, vertical tab, form feed and a lone CR each end a line, and the
        // explanation joins the lines with line feeds.
        QTest::newRow("every line break splits")
            << u"## 熵\u2028一\u0085二\u2029三\u000b四\u000c五\r六"_qs
            << QStringList{u"熵||未分类|一|一\n二\n三\n四\n五\n六"_qs} << imported;
    }

    void markdownLines()
    {
        QFETCH(QString, note);
        QFETCH(QStringList, entries);
        QFETCH(QString, collectionTitle);
        const ImportBatch batch = LibraryImport::parseMarkdown(note);
        QStringList parsed;
        for (const EntryDraft& draft : batch.entries) {
            // The five fields joined by "|" must match the row's string for this entry.
            parsed.append(QStringList{draft.title, draft.english, draft.category, draft.summary, draft.analogy}
                              .join(QLatin1Char('|')));
            // Every entry's source title must equal the collection title, which is the last top
            // heading of the note.
            QCOMPARE(draft.sourceTitle, collectionTitle);
        }
        QCOMPARE(parsed, entries);
        QCOMPARE(batch.collectionTitle, std::optional<QString>(collectionTitle));
        QVERIFY(!batch.collectionSubtitle);
    }

    // Lines of a fenced code block are body text of the entry being read, whatever they look like.
    void codeBlocks_data()
    {
        addMarkdownColumns();
        const QString imported = u"导入的阅读笔记"_qs;

        // The "# " line inside the fence is code, while the top heading after the fence becomes
        // the collection title.
        QTest::newRow("comment in a backtick fence")
            << u"# 笔记\n## 张量\n多维数组。\n```python\n# 创建张量\nx = torch.zeros(2)\n```\n# 笔记二"_qs
            << QStringList{u"张量||未分类|多维数组。|多维数组。\n```python\n# 创建张量\nx = torch.zeros(2)\n```"_qs}
            << u"笔记二"_qs;
        QTest::newRow("heading in a tilde fence")
            << u"## 安装\n用 pip 安装。\n~~~sh\n## install\npip install torch\n~~~\n## 张量\n多维数组。"_qs
            << QStringList{u"安装||未分类|用 pip 安装。|用 pip 安装。\n~~~sh\n## install\npip install torch\n~~~"_qs,
                           u"张量||未分类|多维数组。|多维数组。"_qs}
            << imported;
        // A fence indented by up to three spaces opens and closes, so "## 乙" inside it is code.
        QTest::newRow("fence indented by three spaces")
            << u"## 甲\n说明\n   ```\n## 乙\n   ```\n## 丙\n解释"_qs
            << QStringList{u"甲||未分类|说明|说明\n   ```\n## 乙\n   ```"_qs, u"丙||未分类|解释|解释"_qs} << imported;
        // Four spaces make the backticks plain text, so "## 乙" starts a new entry.
        QTest::newRow("four spaces are no fence")
            << u"## 甲\n说明\n    ```\n## 乙\n解释"_qs
            << QStringList{u"甲||未分类|说明|说明\n    ```"_qs, u"乙||未分类|解释|解释"_qs} << imported;
        // A fence of four backticks is closed only by backticks at least four long, here with a
        // trailing space; three backticks or four tildes inside stay code.
        QTest::newRow("closed only by the same character, as long")
            << u"## 甲\n说明\n````\n```\n~~~~\n## 乙\n```` \n## 丙\n解释"_qs
            << QStringList{u"甲||未分类|说明|说明\n````\n```\n~~~~\n## 乙\n````"_qs, u"丙||未分类|解释|解释"_qs}
            << imported;
        QTest::newRow("closing fence with text after it stays code")
            << u"## 甲\n说明\n```\n``` 不是结尾\n## 乙\n```\n## 丙\n解释"_qs
            << QStringList{u"甲||未分类|说明|说明\n```\n``` 不是结尾\n## 乙\n```"_qs, u"丙||未分类|解释|解释"_qs}
            << imported;
        // An unclosed fence takes the rest of the note, so the top heading and numbered title
        // inside it neither retitle the collection nor start an entry.
        QTest::newRow("unclosed fence runs to the end")
            << u"# 笔记\n## 甲\n说明\n```\n## 乙\n# 别的\n1. **丙**"_qs
            << QStringList{u"甲||未分类|说明|说明\n```\n## 乙\n# 别的\n1. **丙**"_qs} << u"笔记"_qs;
        // The numbered title inside code does not switch headings into categories, so "### 丙"
        // stays an entry title.
        QTest::newRow("numbered title in code chooses no style")
            << u"## 甲\n说明\n```\n1. **乙**\n```\n### 丙\n解释"_qs
            << QStringList{u"甲||未分类|说明|说明\n```\n1. **乙**\n```"_qs, u"丙||未分类|解释|解释"_qs} << imported;
        // A fence before the first title is dropped whole, with the heading inside it.
        QTest::newRow("code before the first title is dropped")
            << u"```\n## 乙\n```\n## 甲\n说明"_qs << QStringList{u"甲||未分类|说明|说明"_qs} << imported;
        // Backticks in the info string make the line no fence but inline code, so the summary is
        // its plain text "js" and "## 乙" is a title.
        QTest::newRow("backticks in the info string make no fence")
            << u"## 甲\n```js```\n## 乙\n解释"_qs
            << QStringList{u"甲||未分类|js|```js```"_qs, u"乙||未分类|解释|解释"_qs} << imported;
    }

    // Called from this slot, markdownLines fetches the current row of codeBlocks_data.
    void codeBlocks() { markdownLines(); }

    void sourceTitleIsTakenWhenTheEntryCloses()
    {
        // A top heading does not end an entry: "二" under 第二章 still belongs to 甲.
        const ImportBatch batch = LibraryImport::parseMarkdown(u"# 第一章\n## 甲\n一\n# 第二章\n二\n## 乙\n三"_qs);
        QCOMPARE(batch.entries.size(), 2);
        // 甲 opened under 第一章 but gets 第二章 because the source title is read when the entry closes.
        QCOMPARE(batch.entries[0].sourceTitle, u"第二章"_qs);
        QCOMPARE(batch.entries[0].analogy, u"一\n二"_qs);
        QCOMPARE(batch.entries[0].sourceExcerpt, u"一\n二"_qs);
        QCOMPARE(batch.entries[1].sourceTitle, u"第二章"_qs);
        QCOMPARE(batch.collectionTitle, std::optional<QString>(u"第二章"_qs));
    }

    // The excerpt is the body as written, without blank lines and thematic breaks; code keeps its
    // lines, and the explanation keeps code, images and the markup that is not emphasis.
    void excerptKeepsTheBody()
    {
        // The body holds an indented image, blank lines, thematic breaks, emphasis, an unpaired **
        // in arithmetic, a fenced rule and a trailing line of spaces.
        const ImportBatch batch = LibraryImport::parseMarkdown(
            u"## 熵\n  ![图](s.png)\n\n---\n***\n**系统**有多乱，2**10\n- - -\n```\n---\nx = **y\n```\n  "_qs);
        const EntryDraft& draft = batch.entries[0];
        // The excerpt drops the indentation, the blank lines and the rules outside code, but keeps
        // the emphasis and every line of the fence.
        QCOMPARE(draft.sourceExcerpt, u"![图](s.png)\n**系统**有多乱，2**10\n```\n---\nx = **y\n```"_qs);
        // The explanation removes only the paired ** around 系统; the image, the arithmetic and the
        // code stay.
        QCOMPARE(draft.analogy, u"![图](s.png)\n系统有多乱，2**10\n```\n---\nx = **y\n```"_qs);
        // The summary is the first line of text, after the image.
        QCOMPARE(draft.summary, u"系统有多乱，2**10"_qs);
    }

    void markdownFailures_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("message");
        // A top heading alone is a collection title, not an entry, so this note has no entry.
        QTest::newRow("no title") << u"随便写写\n没有标题\n# 只有集名"_qs << noEntryMessage;
        QTest::newRow("empty text") << QString() << noEntryMessage;
        QTest::newRow("only deep headings") << u"##### 词\n解释"_qs << noEntryMessage;
        // A refused entry is named by its title.
        QTest::newRow("title with nothing under it")
            << u"## 熵（Entropy）\n\n---\n## 缓存\n近"_qs << u"「熵」：请写下一句话解释。"_qs;
        // Without numbered titles both heading levels are entry titles, so the level-two heading
        // has nothing under it before the next title.
        QTest::newRow("section heading right before a concept")
            << u"### 张量\n多维数组\n## 深度学习概念的通俗解释\n### 梯度\n下降最快的方向"_qs
            << u"「深度学习概念的通俗解释」：请写下一句话解释。"_qs;
        // The heading after 缓存 names a category, so it gives 缓存 no body.
        QTest::newRow("numbered title with nothing under it")
            << u"1. **熵**\n乱\n2. **缓存**\n## 分类"_qs << u"「缓存」：请写下一句话解释。"_qs;
        // The title is 201 characters (150 + 51); the refusal shows its first 200 (150 + 50) and
        // an ellipsis.
        QTest::newRow("title too long, named by its first 200 characters")
            << (u"## "_qs + QString(150, QChar(0x71B5)) + QString(51, QChar(0x71B6)) + u"\n解释"_qs)
            << (u"「"_qs + QString(150, QChar(0x71B5)) + QString(50, QChar(0x71B6)) + u"…」：词名不能为空，且不能超过 200 个字符。"_qs);
        QTest::newRow("entry over 1 MB")
            << (u"## 熵\n"_qs + QString(200'000, QChar(0x71B5))) << u"「熵」：单个词条内容不能超过 1 MB。"_qs;
        // An entry without a title is named by its line as written; a CR LF ends one line.
        QTest::newRow("empty title after backticks")
            << u"## ``\n解释"_qs << u"第 1 行「## ``」：词名不能为空，且不能超过 200 个字符。"_qs;
        QTest::newRow("blank numbered title")
            << u"1. **熵**\n乱\n  2. **  **\n热"_qs << u"第 3 行「2. **  **」：词名不能为空，且不能超过 200 个字符。"_qs;
        QTest::newRow("heading of an anchor alone, after CR LF lines")
            << u"## 甲\r\n乙\r\n\r\n## <a id=\"x\"></a>\r\n解释"_qs
            << u"第 4 行「## <a id=\"x\"></a>」：词名不能为空，且不能超过 200 个字符。"_qs;
    }

    void markdownFailures()
    {
        QFETCH(QString, note);
        QFETCH(QString, message);
        QCOMPARE(failureOf([&] { LibraryImport::parseMarkdown(note); }), message);
    }

    // Notes as people write them elsewhere: what is read, what refuses the notes (all or nothing, every
    // refused entry named), and what the preview says of the lines no entry took.
    void notesAsWritten_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("entries");  // "title|english|category|summary|analogy[|sourceURL]"
        QTest::addColumn<QString>("message");      // the refusal; empty when the notes are read
        QTest::addColumn<QString>("unread");       // what the preview says; empty when every line is read
        const QString noSummary = u"请写下一句话解释。"_qs;
        const QString badTitle = u"词名不能为空，且不能超过 200 个字符。"_qs;
        const QString longTitle(201, QChar(0x71B5));

        // A refusal names the first three terms and gives the count of all twenty.
        QTest::newRow("twenty terms without a line")
            << glossary() << QStringList() << u"「供给与需求」「弹性」「机会成本」等 20 个词条：请写下一句话解释。"_qs
            << QString();
        QTest::newRow("two entries without a line")
            << u"## 甲\n## 乙\n## 丙\n说明"_qs << QStringList() << u"「甲」「乙」等 2 个词条："_qs + noSummary << QString();
        // Reasons appear in the order they first occur: 甲 and 乙 share one line although the long
        // title comes between them.
        QTest::newRow("a line per reason, in the order they occur")
            << u"## 甲\n## "_qs + longTitle + u"\n解释\n## 乙\n\n## 丙\n说明"_qs << QStringList()
            << u"「甲」「乙」等 2 个词条："_qs + noSummary + u"\n「"_qs + longTitle.left(200) + u"…」："_qs + badTitle
            << QString();
        // Both untitled headings are listed by line in one group, after the line for 甲.
        QTest::newRow("entries without a title are named by their lines")
            << u"## 甲\n## ``\n解释\n## ``\n解释"_qs << QStringList()
            << u"「甲」："_qs + noSummary + u"\n第 2 行「## ``」第 4 行「## ``」等 2 个词条："_qs + badTitle << QString();

        // The line of 回归 stays in the body of 分类; of the lines no entry took, the preview counts 9
        // and names both kinds.
        QTest::newRow("a course read as numbered titles")
            << u"# 课程笔记\n说明文字\n\n---\n## 一、监督学习\n介绍\n1. **分类**\n预测类别\n2. **回归**：预测数值\n"
               u"## 二、无监督学习\n聚类\n\n```\n## 代码\n```\n## 三、总结\n### 小结\n"_qs
            << QStringList{u"分类||一、监督学习|预测类别|预测类别\n2. 回归：预测数值"_qs} << QString()
            << u"有 9 行没有读入：第一个词条之前的文字和分类标题下的文字。"_qs;
        // "[toc]" and the two lead lines are the 3 unread lines; the blank line and the rule are
        // not counted.
        QTest::newRow("text before the first heading")
            << u"[toc]\n\n导语一\n导语二\n---\n## 熵\n乱"_qs << QStringList{u"熵||未分类|乱|乱"_qs} << QString()
            << u"有 3 行没有读入：第一个词条之前的文字。"_qs;
        // 化学 replaces 物理 before 焓 is read, so 物理 is the one unread line, and 熵, read before any
        // category, keeps 未分类.
        QTest::newRow("category headings that no title takes")
            << u"1. **熵**\n乱\n## 物理\n## 化学\n2. **焓**\n热"_qs
            << QStringList{u"熵||未分类|乱|乱"_qs, u"焓||化学|热|热"_qs} << QString()
            << u"有 1 行没有读入：分类标题下的文字。"_qs;

        // "-1" has no space after the hyphen, so the line keeps it and is no list item.
        QTest::newRow("a hyphen before a number is no marker")
            << u"## 冰点\n-1℃ 以下水会结冰"_qs << QStringList{u"冰点||未分类|-1℃ 以下水会结冰|-1℃ 以下水会结冰"_qs}
            << QString() << QString();
        QTest::newRow("an asterisk of emphasis is no marker")
            << u"## 熵\n*注意*：别和焓混淆"_qs << QStringList{u"熵||未分类|注意：别和焓混淆|*注意*：别和焓混淆"_qs}
            << QString() << QString();
        QTest::newRow("a marker at the end of its line")
            << u"## 熵\n*\n乱"_qs << QStringList{u"熵||未分类|乱|乱"_qs} << QString() << QString();

        QTest::newRow("bold heading")
            << u"## **熵（Entropy）**\n乱"_qs << QStringList{u"熵|Entropy|未分类|乱|乱"_qs} << QString() << QString();
        QTest::newRow("closing number signs")
            << u"## 熵 ##\n乱\n### *缓存（Cache）* #\n近"_qs
            << QStringList{u"熵||未分类|乱|乱"_qs, u"缓存|Cache|未分类|近|近"_qs} << QString() << QString();
        QTest::newRow("bold category with closing number signs")
            << u"## **经济学** ##\n1. **机会成本**\n放弃的最好选项"_qs
            << QStringList{u"机会成本||经济学|放弃的最好选项|放弃的最好选项"_qs} << QString() << QString();
        // Paired ** and __ go wherever they stand, a number sign inside a word stays, and
        // asterisks with white space inside them are no emphasis.
        QTest::newRow("emphasis anywhere in a title goes, a run between white space stays")
            << u"## **A** 与 **B**\n一\n## __init__\n二\n## C#\n三\n## ** 熵 **\n四"_qs
            << QStringList{u"A 与 B||未分类|一|一"_qs, u"init||未分类|二|二"_qs, u"C#||未分类|三|三"_qs,
                           u"** 熵 **||未分类|四|四"_qs}
            << QString() << QString();

        // Headings with nothing but number signs or spaces are no titles; in an entry they stay as
        // body lines.
        QTest::newRow("blank headings are body text")
            << u"## 熵\n乱\n## \n##  \n## ##\n越乱越难复原"_qs
            << QStringList{u"熵||未分类|乱|乱\n## \n##  \n## ##\n越乱越难复原"_qs} << QString() << QString();
        // Before the first title the same headings count as 2 unread lines.
        QTest::newRow("blank headings before the first title")
            << u"## \n##  \n## 熵\n乱"_qs << QStringList{u"熵||未分类|乱|乱"_qs} << QString()
            << u"有 2 行没有读入：第一个词条之前的文字。"_qs;

        // Asterisks that are not emphasis stay: in code, in arithmetic, without a partner on their line.
        QTest::newRow("inline code and arithmetic keep their asterisks")
            << u"## 可变参数\n`def f(*args, **kwargs)` 收集关键字参数，`2**10` 等于 1024。"_qs
            << QStringList{u"可变参数||未分类|def f(*args, **kwargs) 收集关键字参数，2**10 等于 1024。|"
                           u"`def f(*args, **kwargs)` 收集关键字参数，`2**10` 等于 1024。"_qs}
            << QString() << QString();
        QTest::newRow("asterisks without a partner on their line stay")
            << u"## 幂\n2**10 等于 1024。\n**重点\n在下一行**，x ** 2 加 y ** 3"_qs
            << QStringList{u"幂||未分类|2**10 等于 1024。|2**10 等于 1024。\n**重点\n在下一行**，x ** 2 加 y ** 3"_qs}
            << QString() << QString();
        QTest::newRow("code blocks keep their asterisks")
            << u"## 合并字典\n用解包合并。\n```python\nmerge(**a, **b)\n```"_qs
            << QStringList{u"合并字典||未分类|用解包合并。|用解包合并。\n```python\nmerge(**a, **b)\n```"_qs} << QString()
            << QString();
        // The label and paired emphasis go, also around inline code and when nested; `**kw` keeps
        // its asterisks because it is code.
        QTest::newRow("paired emphasis and the label go, also around code")
            << u"## 熵\n**大白话**：系统**有多乱**，**`S`** 是它的符号\n***熵增***不可逆，`**kw` 不是强调，**a **b** c**"_qs
            << QStringList{u"熵||未分类|系统有多乱，S 是它的符号|系统有多乱，`S` 是它的符号\n*熵增*不可逆，`**kw` 不是强调，a b c"_qs}
            << QString() << QString();

        // Titles as people write them: the title they read as, an English name in parentheses, and a
        // web address a title links to as the source address (a sixth field when there is one).
        QTest::newRow("bold name before the English name")
            << u"## **熵**（Entropy）\n乱"_qs << QStringList{u"熵|Entropy|未分类|乱|乱"_qs} << QString() << QString();
        QTest::newRow("heading that holds a numbered bold title")
            << u"### 1. **比较优势（Comparative Advantage）**\n解释"_qs
            << QStringList{u"比较优势|Comparative Advantage|未分类|解释|解释"_qs} << QString() << QString();
        QTest::newRow("numbered bold title in a heading, among numbered titles")
            << u"## 经济学\n1. **机会成本**\n放弃的最好选项\n### 2. **比较优势**\n相对成本更低"_qs
            << QStringList{u"机会成本||经济学|放弃的最好选项|放弃的最好选项"_qs, u"比较优势||经济学|相对成本更低|相对成本更低"_qs}
            << QString() << QString();
        // A web address a title links to becomes the sixth field, the source address; a relative
        // link gives none; an address in angle brackets is read without them.
        QTest::newRow("linked titles")
            << u"## [边际效用](https://example.org/mu)\n解释\n## [沉没成本](notes/sunk.md \"本地\")\n解释\n"
               u"## **[熵](<https://example.org/s>)**（Entropy）\n乱"_qs
            << QStringList{u"边际效用||未分类|解释|解释|https://example.org/mu"_qs, u"沉没成本||未分类|解释|解释"_qs,
                           u"熵|Entropy|未分类|乱|乱|https://example.org/s"_qs}
            << QString() << QString();
        // Anchors and heading ids are removed, and a wiki link gives its target, or its text after
        // "|".
        QTest::newRow("anchor, heading id and wiki links")
            << u"## <a name=\"e\"></a>焓\n热\n## 自由能 {#free-energy}\n能\n## [[负反馈]]\n稳\n## [[正反馈|放大]]\n增"_qs
            << QStringList{u"焓||未分类|热|热"_qs, u"自由能||未分类|能|能"_qs, u"负反馈||未分类|稳|稳"_qs,
                           u"放大||未分类|增|增"_qs}
            << QString() << QString();
        QTest::newRow("numbered title wrapped in asterisks")
            << u"1. ***熵***\n乱\n2. **[焓](https://example.org/h) {#h}**\n热"_qs
            << QStringList{u"熵||未分类|乱|乱"_qs, u"焓||未分类|热|热|https://example.org/h"_qs} << QString() << QString();

        // Thematic breaks of every kind carry nothing (inside code they are code); "+" and white space
        // is a list marker.
        QTest::newRow("thematic breaks before the first title are not unread")
            << u"***\n_ _ _\n## 熵\n* * *\n乱"_qs << QStringList{u"熵||未分类|乱|乱"_qs} << QString() << QString();
        // "+" followed by a space is a marker; "+1" keeps its sign.
        QTest::newRow("a plus sign and white space is a list marker")
            << u"## 焓\n+ 热含量。\n## 正数\n+1 表示加一。"_qs
            << QStringList{u"焓||未分类|热含量。|热含量。"_qs, u"正数||未分类|+1 表示加一。|+1 表示加一。"_qs} << QString()
            << QString();
        QTest::newRow("code keeps its rules")
            << u"## 配置\n文件头：\n```yaml\n---\nname: x\n***\n```"_qs
            << QStringList{u"配置||未分类|文件头：|文件头：\n```yaml\n---\nname: x\n***\n```"_qs} << QString() << QString();

        // The summary is the first line of text: after a code block, images or a label on its own line;
        // code alone gives its first line. The explanation keeps everything.
        QTest::newRow("summary after a code block")
            << u"## 张量\n```python\nx = torch.zeros(2)\n```\n多维数组。"_qs
            << QStringList{u"张量||未分类|多维数组。|```python\nx = torch.zeros(2)\n```\n多维数组。"_qs} << QString()
            << QString();
        QTest::newRow("summary after an image")
            << u"## 熵\n![示意图](images/entropy.png)\n系统有多乱。"_qs
            << QStringList{u"熵||未分类|系统有多乱。|![示意图](images/entropy.png)\n系统有多乱。"_qs} << QString()
            << QString();
        QTest::newRow("summary after images and code")
            << u"## 梯度\n- <img src=\"grad.png\" style=\"zoom:50%;\" />\n[![图](a.png)](a.png) ![](b (1).png)\n~~~\n"
               u"x\n~~~\n```\ny\n```\n下降最快的方向。"_qs
            << QStringList{u"梯度||未分类|下降最快的方向。|<img src=\"grad.png\" style=\"zoom:50%;\" />\n"
                           u"[![图](a.png)](a.png) ![](b (1).png)\n~~~\nx\n~~~\n```\ny\n```\n下降最快的方向。"_qs}
            << QString() << QString();
        // The first line of the code, trimmed, becomes the summary, while the explanation keeps
        // the fence.
        QTest::newRow("code alone gives its first line")
            << u"## 安装\n```sh\n  pip install torch\npython -c 'import torch'\n```"_qs
            << QStringList{u"安装||未分类|pip install torch|```sh\n  pip install torch\npython -c 'import torch'\n```"_qs}
            << QString() << QString();
        // A label alone on its line is removed, and the next line gives the summary.
        QTest::newRow("a label on its own line")
            << u"## 熵\n- **大白话**：\n  系统有多乱"_qs << QStringList{u"熵||未分类|系统有多乱|系统有多乱"_qs} << QString()
            << QString();
        QTest::newRow("images and text in a list")
            << u"## 熵\n- ![图](a.png)\n- 系统有多乱\n- ![图](b.png)"_qs
            << QStringList{u"熵||未分类|系统有多乱|![图](a.png)\n- 系统有多乱\n- ![图](b.png)"_qs} << QString() << QString();
        // An image beside text is read as its alt text in the summary.
        QTest::newRow("an image that is not alone is text")
            << u"## 熵\n见 ![图](s.png)。"_qs << QStringList{u"熵||未分类|见 图。|见 ![图](s.png)。"_qs} << QString()
            << QString();
    }

    void notesAsWritten()
    {
        QFETCH(QString, note);
        QFETCH(QStringList, entries);
        QFETCH(QString, message);
        QFETCH(QString, unread);
        const NoteReading reading = LibraryImport::readMarkdown(note);
        // readMarkdown and parseMarkdown must agree: the refusal text is what parseMarkdown
        // throws.
        QCOMPARE(reading.refusalMessage(), message);
        QCOMPARE(failureOf([&] { LibraryImport::parseMarkdown(note); }), message.isEmpty() ? u"(no error)"_qs : message);
        // A reading has a batch only when it has no refusal.
        QCOMPARE(reading.batch.has_value(), message.isEmpty());
        QStringList parsed;
        // A refused reading has no batch, so its entries compare against an empty list.
        for (const EntryDraft& draft : reading.batch ? reading.batch->entries : QList<EntryDraft>()) {
            QStringList fields{draft.title, draft.english, draft.category, draft.summary, draft.analogy};
            if (!draft.sourceURL.isEmpty())
                fields.append(draft.sourceURL);
            parsed.append(fields.join(QLatin1Char('|')));
        }
        QCOMPARE(parsed, entries);
        QCOMPARE(reading.unreadNote(), unread);
    }

    // Titles and summaries are the plain text of their inline Markdown, as a CommonMark reader reads it.
    void plainTitlesAndSummaries_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("entries");  // "title|english|summary[|sourceURL]"

        // Titles.
        QTest::newRow("bold inside a heading")
            << u"## 02 | **自己动手，实现** C++ 的智能指针\n解释"_qs << QStringList{u"02 | 自己动手，实现 C++ 的智能指针||解释"_qs};
        QTest::newRow("emphasis of every form")
            << u"## *熵* 与 __焓__ 与 _功_ 与 ***能***\n解释"_qs << QStringList{u"熵 与 焓 与 功 与 能||解释"_qs};
        QTest::newRow("bold beside CJK punctuation")
            << u"## **熵（Entropy）**的定义\n一\n## 这是**“重点”**吧\n二"_qs
            << QStringList{u"熵（Entropy）的定义||一"_qs, u"这是“重点”吧||二"_qs};
        // Code spans lose their backticks, images give their alt text, entities and escapes
        // decode, and inline HTML tags go while their text stays.
        QTest::newRow("code spans, images, entities, escapes and inline HTML")
            << u"## `std::move` 与 `std::forward`\n一\n## ![图标](i.png) 熵\n二\n## A &amp; B \\*C\\* &#x71B5;\n三\n"
               u"## <span style=\"color:red\">熵</span>（Entropy）<br/>\n四"_qs
            << QStringList{u"std::move 与 std::forward||一"_qs, u"图标 熵||二"_qs, u"A & B *C* 熵||三"_qs, u"熵|Entropy|四"_qs};
        // A heading's text that looks like a numbered list, quote, list or link definition is kept
        // as it is.
        QTest::newRow("headings that look like other blocks")
            << u"## 1. 概述\n一\n## > 引用\n二\n## - 列表\n三\n## [1]: 定义\n四"_qs
            << QStringList{u"1. 概述||一"_qs, u"> 引用||二"_qs, u"- 列表||三"_qs, u"[1]: 定义||四"_qs};
        // Words in angle brackets that are not HTML tags are kept; <b> and <span> are removed.
        QTest::newRow("words in angle brackets are no HTML")
            << u"## <iostream>\n一\n## std::vector<int> 与 <b>Option<T></b>\n二\n## 泛型\nVec<T> 是<span>泛型</span>"_qs
            << QStringList{u"<iostream>||一"_qs, u"std::vector<int> 与 Option<T>||二"_qs, u"泛型||Vec<T> 是泛型"_qs};
        // The summary is one line; the angle-bracketed words running onto the next line do not
        // join it.
        QTest::newRow("words in angle brackets over two lines keep to the first")
            << u"## 中位数\n<f the two middle values.\nimg src=\"bloom.png\" />\n"_qs
            << QStringList{u"中位数||<f the two middle values."_qs};
        // A title of an image alone is its alt text, or its address when the alt text is empty; an
        // embed gives its file name without the size after "|".
        QTest::newRow("a title of an image alone is its alt text, or its address")
            << u"## ![标志](logo.png)\n一\n## ![](logo.png)\n二\n## ![[熵.png|300]]\n三"_qs
            << QStringList{u"标志||一"_qs, u"logo.png||二"_qs, u"熵.png||三"_qs};
        // The number is dropped and the English name is read from the bracket at the end, even
        // inside bold.
        QTest::newRow("a numbered title in a heading, after its number")
            << u"### 3. **A** 与 **B（C）**\n解释"_qs << QStringList{u"A 与 B|C|解释"_qs};

        // English names: a bracketed end of Latin letters, without Han, kana or Hangul.
        QTest::newRow("bracketed ends that name no English name")
            << u"## 第二章 消费与要求（消费者角度）\n一\n## packet 交换机的时延（路由器的）\n二\n## 甲 (乙) (丙)\n三\n"
               u"## 组合（かな）\n四\n## 연산 (한글)\n五\n## 版本（2.0）\n六"_qs
            << QStringList{u"第二章 消费与要求（消费者角度）||一"_qs, u"packet 交换机的时延（路由器的）||二"_qs,
                           u"甲 (乙) (丙)||三"_qs, u"组合（かな）||四"_qs, u"연산 (한글)||五"_qs, u"版本（2.0）||六"_qs};
        // Full-width and ASCII parentheses both work, an abbreviation counts, and emphasis inside
        // is removed.
        QTest::newRow("English names")
            << u"## 熵（Entropy）\n一\n## 量子隧穿 (quantum tunneling)\n二\n## 边际效用（MU）\n三\n## 心流 (*Flow*)\n四"_qs
            << QStringList{u"熵|Entropy|一"_qs, u"量子隧穿|quantum tunneling|二"_qs, u"边际效用|MU|三"_qs, u"心流|Flow|四"_qs};

        // Summaries: the first line that holds text.
        QTest::newRow("a block quote gives its text")
            << u"## 经济学\n> \"Economics is the study of choice.\"\n> —— 曼昆"_qs
            << QStringList{u"经济学||\"Economics is the study of choice.\""_qs};
        // "1." with two spaces and "3)" are list numbers and go from the summary.
        QTest::newRow("ordered lists lose their numbers")
            << u"## 握手\n1.  client 发送 syn\n2.  server 回复 ack\n## 步骤\n3) 第三步"_qs
            << QStringList{u"握手||client 发送 syn"_qs, u"步骤||第三步"_qs};
        QTest::newRow("a link gives its text")
            << u"## 内在动机\n[自我决定理论（Self-Determination Theory）](Self-Determination-Theory.md)"_qs
            << QStringList{u"内在动机||自我决定理论（Self-Determination Theory）"_qs};
        // The header, rule and rows of a table are passed over; the summary is the text after it.
        QTest::newRow("tables are passed")
            << u"## 复杂度\n| 操作 | 平均情况 | 最坏情况 | 说明 |\n|---|---|---|---|\n| 查找 | O(1) | O(n) | 冲突 |\n\n"
               u"哈希表平均是常数时间。"_qs
            << QStringList{u"复杂度||哈希表平均是常数时间。"_qs};
        // HTML comments and tags are skipped, blank lines and breaks between them are passed, and
        // text between tags counts as text.
        QTest::newRow("HTML comments and tags are passed, the text between tags kept")
            << u"## 附录\n<a id=\"Appendix_1\">附录一锚点</a>\n## 互联网\n互联网是网络的网络。<!--2015-11-05-->\n"
               u"## 时延\n<!-- 2015-11-05 -->\n<div align=\"center\">\n\n<br/>\n\n四种时延。\n"
               u"## 自我效能\n<details>\n<summary>班杜拉的定义</summary>\n\n信念。\n</details>"_qs
            << QStringList{u"附录||附录一锚点"_qs, u"互联网||互联网是网络的网络。"_qs, u"时延||四种时延。"_qs,
                           u"自我效能||班杜拉的定义"_qs};
        // Reference definitions, with or without a title or a space after the colon, are passed
        // over.
        QTest::newRow("link reference definitions are passed")
            << u"## 套接字\n[1]:https://blog.csdn.net/example/article/details/1\n[2]: https://example.org \"文档\"\n"
               u"套接字是应用层与传输层之间的接口。"_qs
            << QStringList{u"套接字||套接字是应用层与传输层之间的接口。"_qs};
        QTest::newRow("entities and escapes")
            << u"## 网址\n建立 TCP 连接 =&gt; 发送 HTTP 请求\n## 网络\n1.PTP\\(点对点\\)"_qs
            << QStringList{u"网址||建立 TCP 连接 => 发送 HTTP 请求"_qs, u"网络||1.PTP(点对点)"_qs};
        // Emphasis markers go and an empty task box is removed with its list marker.
        QTest::newRow("emphasis and task boxes")
            << u"## 认知失调\n*A Theory of Cognitive Dissonance*\n## 通货膨胀\n_More content to study_\n"
               u"## 心流\n- [ ] 挑战与技能相匹配"_qs
            << QStringList{u"认知失调||A Theory of Cognitive Dissonance"_qs, u"通货膨胀||More content to study"_qs,
                           u"心流||挑战与技能相匹配"_qs};
        // Zero-width spaces, byte order marks, word joiners and tabs before the text are skipped;
        // a line holding only them and a space counts as empty.
        QTest::newRow("invisible characters before the text")
            << u"## 隧穿\n\u200B\t势垒贯穿是一维散射问题\n## 波函数\n\uFEFF波函数描述量子态\n## 方程\n\u2060\u200B \n\u2060 描述演化"_qs
            << QStringList{u"隧穿||势垒贯穿是一维散射问题"_qs, u"波函数||波函数描述量子态"_qs, u"方程||描述演化"_qs};
        // A marker after an ideographic space or an invisible character is still removed, as are
        // ideographic spaces before plain text.
        QTest::newRow("markers after white space or invisible characters of other kinds")
            << u"## 列表\n\u3000- 列表项\n## 标记\n\uFEFF- 列表项\n## 引用\n\u200B> 引用的话\n## 段落\n\u3000\u3000这是一段话"_qs
            << QStringList{u"列表||列表项"_qs, u"标记||列表项"_qs, u"引用||引用的话"_qs, u"段落||这是一段话"_qs};
        // Embeds count as images and footnote references and definitions are passed, so the
        // summary is the first plain text; an embed alone gives its file name.
        QTest::newRow("embeds are images, footnotes are passed")
            << u"## 熵\n![[熵.png|300]] ![[图 1.png]]\n正文[^1]\n\n[^1]: 注释\n## 焓\n[^a]: 先写的注释\n\n热含量。\n"
               u"## 图\n![[熵.png]]"_qs
            << QStringList{u"熵||正文"_qs, u"焓||热含量。"_qs, u"图||熵.png"_qs};
        // Lines indented under a numbered title, by spaces or a tab, are its body.
        QTest::newRow("lines indented as the list item of a numbered title")
            << u"1. **熵**\n    - **大白话**：系统有多乱\n    - 越乱越难复原\n---\n2. **焓**\n\t热含量。"_qs
            << QStringList{u"熵||系统有多乱"_qs, u"焓||热含量。"_qs};

        // Bodies without a line of text.
        QTest::newRow("a table alone gives its first row")
            << u"## 复杂度速查\n|  | 查找 | *插入* |\n|---|---|---|\n| 数组 | O(n) | O(1) |"_qs
            << QStringList{u"复杂度速查||查找 / 插入"_qs};
        // With only images, the first one gives its alt text, or its address when that is empty.
        QTest::newRow("images alone give the first one's alt text or address")
            << u"## 泡利\n![泡利不相容原理](pauli.png)\n## 环\n![](images/ring.png)\n![环](ring2.png)"_qs
            << QStringList{u"泡利||泡利不相容原理"_qs, u"环||images/ring.png"_qs};
        // When the body starts with code, the first non-blank code line is the summary, ahead of
        // the table.
        QTest::newRow("code first, then a table")
            << u"## 安装\n```\n\npip install torch\n```\n| 包 |\n|---|\n| torch |"_qs
            << QStringList{u"安装||pip install torch"_qs};
    }

    void plainTitlesAndSummaries()
    {
        QFETCH(QString, note);
        QFETCH(QStringList, entries);
        const ImportBatch batch = LibraryImport::parseMarkdown(note);
        QStringList parsed;
        for (const EntryDraft& draft : batch.entries) {
            QStringList fields{draft.title, draft.english, draft.summary};
            if (!draft.sourceURL.isEmpty())
                fields.append(draft.sourceURL);
            parsed.append(fields.join(QLatin1Char('|')));
        }
        QCOMPARE(parsed, entries);
    }

    // Blank lines stay inside fenced code, in the explanation and the excerpt; outside it they go.
    void codeKeepsItsBlankLines()
    {
        // The first entry's fence holds blank lines of its own; the second entry's fence never
        // closes and ends in blank lines.
        const ImportBatch batch = LibraryImport::parseMarkdown(
            u"## 探测\n**说明**\n\n```python\ndef probe(table, key):\n    i = 0\n\n    return i\n\n\ndef insert(table, key):\n"
            u"    pass\n```\n\n后记\n## 未闭合\n解释\n~~~\nx = 1\n\ny = 2\n\n\n"_qs);
        const QString code = u"```python\ndef probe(table, key):\n    i = 0\n\n    return i\n\n\ndef insert(table, key):\n    pass\n```"_qs;
        // The blank lines inside the closed fence stay, while the blank lines around it go.
        QCOMPARE(batch.entries[0].sourceExcerpt, u"**说明**\n"_qs + code + u"\n后记"_qs);
        QCOMPARE(batch.entries[0].analogy, u"说明\n"_qs + code + u"\n后记"_qs);
        QCOMPARE(batch.entries[0].summary, u"说明"_qs);
        // The blank lines at the end of the unclosed fence are dropped, while those between its
        // lines stay.
        QCOMPARE(batch.entries[1].analogy, u"解释\n~~~\nx = 1\n\ny = 2"_qs);
    }

    // Note files shaped as people write them (front matter, CRLF, tables, quotes, LaTeX, HTML, links,
    // emoji): every entry is read, and no title or summary shows markup.
    void noteFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qsizetype>("entries");
        QTest::newRow("networking, CR LF") << u"networking.md"_qs << qsizetype(8);
        QTest::newRow("economics, front matter") << u"economics.md"_qs << qsizetype(9);
        QTest::newRow("hash tables") << u"hash-tables.md"_qs << qsizetype(8);
        QTest::newRow("quantum mechanics") << u"quantum.md"_qs << qsizetype(6);
        QTest::newRow("modern C++") << u"cpp.md"_qs << qsizetype(7);
        QTest::newRow("psychology") << u"psychology.md"_qs << qsizetype(8);
        QTest::newRow("statistics, English") << u"statistics.md"_qs << qsizetype(7);
    }

    void noteFiles()
    {
        QFETCH(QString, file);
        QFETCH(qsizetype, entries);
        QFile notes(QStringLiteral(VARNOLY_TEST_DATA_DIR "/notes/") + file);
        QVERIFY(notes.open(QIODevice::ReadOnly));
        // The file is read as UTF-8; readMarkdown handles any front matter and CR LF itself.
        const NoteReading reading = LibraryImport::readMarkdown(QString::fromUtf8(notes.readAll()));
        QCOMPARE(reading.refusalMessage(), QString());
        // A reading with no refusal has a batch, so dereferencing it here is sound after the check
        // above.
        QCOMPARE(reading.batch->entries.size(), entries);
        // Emphasis, links, tags, entities, list and quote markers, table rows, wiki links, heading ids.
        static const QRegularExpression markup(
            QStringLiteral("\\*\\*|__|`|\\]\\(|<[a-zA-Z/!]|&[a-zA-Z]+;|\\[\\[|\\{#|^[>|]|^\\s*(?:[-*+]|\\d+[.)])\\s|"
                           "^[\\x{200B}\\x{2060}\\x{FEFF}]"));
        // An English name must hold no Han character.
        static const QRegularExpression han(QStringLiteral("\\p{Han}"), QRegularExpression::UseUnicodePropertiesOption);
        for (const EntryDraft& draft : reading.batch->entries) {
            QVERIFY2(!markup.match(draft.title).hasMatch(), qPrintable(draft.title));
            QVERIFY2(!markup.match(draft.summary).hasMatch(), qPrintable(draft.title + u": "_qs + draft.summary));
            QVERIFY2(!han.match(draft.english).hasMatch(), qPrintable(draft.title + u": "_qs + draft.english));
        }
    }

    // Every refused entry can be listed: a line that names only some is followed by one that lists
    // them, up to 200 titles; the count stays exact.
    void everyRefusedTitle_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("lines");
        const QString noSummary = u"请写下一句话解释。"_qs;
        QStringList many;
        for (int i = 1; i <= 250; ++i)
            many.append(u"词%1"_qs.arg(i));

        // The full message adds a "全部：" line listing all twenty terms, then the line for the long
        // title.
        QTest::newRow("twenty terms and a title too long")
            << glossary() + u"## "_qs + QString(201, QChar(0x71B5)) + u"\n解释"_qs
            << QStringList{quotedTerms(economicsTerms, 3) + u"等 20 个词条："_qs + noSummary,
                           u"全部："_qs + quotedTerms(economicsTerms, 20),
                           u"「"_qs + QString(200, QChar(0x71B5)) + u"…」：词名不能为空，且不能超过 200 个字符。"_qs};
        // With 200 terms every one is listed and no ellipsis follows.
        QTest::newRow("200 terms are all listed")
            << glossary(many.mid(0, 200))
            << QStringList{quotedTerms(many, 3) + u"等 200 个词条："_qs + noSummary, u"全部："_qs + quotedTerms(many, 200)};
        // With 250 only the first 200 are listed and an ellipsis follows, while the count stays
        // 250.
        QTest::newRow("250 terms: 200 listed")
            << glossary(many)
            << QStringList{quotedTerms(many, 3) + u"等 250 个词条："_qs + noSummary,
                           u"全部："_qs + quotedTerms(many, 200) + u"…"_qs};
    }
    void everyRefusedTitle()
    {
        QFETCH(QString, note);
        QFETCH(QStringList, lines);
        const NoteReading reading = LibraryImport::readMarkdown(note);
        // refusalMessage(true) gives every line, including the full list of refused titles.
        QCOMPARE(reading.refusalMessage(true).split(QLatin1Char('\n')), lines);
        // The short form keeps the first line and, when there are more than two lines, the last;
        // the "全部：" line is left out, so a two-line message shrinks to its first line.
        QCOMPARE(reading.refusalMessage(), lines.first() + (lines.size() > 2 ? u"\n"_qs + lines.last() : QString()));
    }

    // The shape of a long course file: 53 sections under "## " headings and one "1. **分类**" line.
    void longCourse()
    {
        const QString course = TestSupport::courseNotes();
        // Each "\n## " starts a section, so the course holds 53 of them.
        QCOMPARE(course.count(u"\n## "_qs), 53);
        const NoteReading reading = LibraryImport::readMarkdown(course);
        QVERIFY(reading.batch);
        QCOMPARE(reading.batch->entries.size(), 1);
        QCOMPARE(reading.batch->entries[0].title, u"分类"_qs);
        // The category is the section heading the numbered title falls under.
        QCOMPARE(reading.batch->entries[0].category, u"3. 监督学习"_qs);
        QCOMPARE(reading.batch->collectionTitle, std::optional<QString>(u"机器学习课程笔记"_qs));
        // Blank lines and the rule are not counted. Before the title: the introduction's six lines, the
        // first two sections (a heading, three lines and a code block of seven lines each) and four lines
        // of the third; after the entry (its two lines and its code block), 50 sections of 11 lines.
        QCOMPARE(reading.unreadBeforeFirstTitle, 32);
        // 50 sections of 11 lines each make 550.
        QCOMPARE(reading.unreadUnderCategories, 550);
        // 32 lines before the title and 550 under categories make 582.
        QCOMPARE(reading.unreadNote(), u"有 582 行没有读入：第一个词条之前的文字和分类标题下的文字。"_qs);
    }

    void parsedDraftsAreValidated()
    {
        // The title carries an ideographic space and a trailing space, the summary has spaces
        // around it, and the category heading ends in a space.
        const ImportBatch batch = LibraryImport::parseMarkdown(u"1. **\u3000熵 **\n  乱  \n## 物理 \n2. **能量**\n守恒"_qs);
        // Validation trims the title down to 熵.
        QCOMPARE(batch.entries[0].title, u"熵"_qs);
        QCOMPARE(batch.entries[0].summary, u"乱"_qs);
        QCOMPARE(batch.entries[0].analogy, u"乱"_qs);
        // The category heading loses its trailing space.
        QCOMPARE(batch.entries[1].category, u"物理"_qs);
    }
};

QTEST_GUILESS_MAIN(NoteImportTest)
#include "tst_note_import.moc"
