/*
 * Tests EntryDraft. validated() trims, deduplicates and sorts, and refuses a bad draft with a
 * user-facing message that is checked verbatim against the constants below. searchText() joins the
 * searchable fields for the size limit and for search. fromJson reads leniently without
 * normalising, equality compares canonically, and the EntryKind and Mastery raw values and labels
 * are checked too.
 */
#include "TestSupport.h"
#include "core/model/EntryDraft.h"
#include "core/model/LibraryError.h"
#include "core/model/LibraryJSON.h"
#include "core/model/Mastery.h"

#include <QTest>

namespace {

const QString titleMessage = QStringLiteral("词名不能为空，且不能超过 200 个字符。");
const QString summaryMessage = QStringLiteral("请写下一句话解释。");
const QString sizeMessage = QStringLiteral("单个词条内容不能超过 1 MB。");
const QString idMessage = QStringLiteral("词条 ID 无效。");
const QString linkMessage = QStringLiteral("来源链接需要是完整的 http 或 https 地址。");

// Returns the refusal message, or an empty string when validated() accepts, so the data rows can
// use an empty message to mean valid.
QString refusal(const EntryDraft& draft)
{
    try {
        draft.validated();
    } catch (const LibraryError& error) {
        return error.description();
    }
    return QString();
}

}

class EntryDraftTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void refusals_data()
    {
        QTest::addColumn<EntryDraft>("draft");
        QTest::addColumn<QString>("message");

        const EntryDraft valid = TestSupport::draft(QStringLiteral("熵"));
        // Each row copies the valid draft and applies a single change to it.
        auto with = [&](auto change) {
            EntryDraft d = valid;
            change(d);
            return d;
        };
        QTest::newRow("valid") << valid << QString();
        // U+3000 and tabs count as whitespace, so this title is blank once trimmed.
        QTest::newRow("blank title") << with([](EntryDraft& d) { d.title = QStringLiteral(" \n\u3000\t"); })
                                     << titleMessage;
        // The title limit applies after trimming: 200 characters inside three spaces pass, and 201
        // characters fail.
        QTest::newRow("200 characters with spaces")
            << with([](EntryDraft& d) { d.title = QStringLiteral("  ") + QString(200, QChar(0x6C49)) + QStringLiteral(" "); })
            << QString();
        QTest::newRow("201 characters") << with([](EntryDraft& d) { d.title = QString(201, QChar(0x6C49)); })
                                        << titleMessage;
        // Each flag is two code points and four UTF-16 units, yet 200 flags pass, so length is
        // counted in user-perceived characters.
        QTest::newRow("200 emoji flags count as 200")
            << with([](EntryDraft& d) { d.title = QStringLiteral("🇨🇳").repeated(200); }) << QString();
        // With both title and summary wrong, the title message is reported, so the title is
        // checked first.
        QTest::newRow("too long title before empty summary")
            << with([](EntryDraft& d) {
                   d.title = QString(201, u'a');
                   d.summary = QString();
               })
            << titleMessage;
        // A no-break space counts as whitespace too.
        QTest::newRow("blank summary") << with([](EntryDraft& d) { d.summary = QStringLiteral("\u00A0 "); })
                                       << summaryMessage;
        // The size limit is measured in UTF-8 bytes of searchText(), and details is padded with
        // one-byte characters to reach the 1,000,000 boundary.
        QTest::newRow("exactly 1 MB")
            << with([](EntryDraft& d) { d.details = QString(1'000'000 - d.searchText().toUtf8().size(), u'x'); })
            << QString();
        QTest::newRow("one byte over 1 MB")
            << with([](EntryDraft& d) { d.details = QString(1'000'001 - d.searchText().toUtf8().size(), u'x'); })
            << sizeMessage;
        // One added title space pushes the draft over, so the size is measured before trimming,
        // unlike the title length.
        QTest::newRow("title spaces count towards 1 MB")
            << with([](EntryDraft& d) {
                   d.details = QString(1'000'000 - d.searchText().toUtf8().size(), u'x');
                   d.title += u' ';
               })
            << sizeMessage;
        QTest::newRow("id of 200") << with([](EntryDraft& d) { d.id = QString(200, u'i'); }) << QString();
        // Ids may be up to 200 characters; an empty or longer id is refused.
        QTest::newRow("id of 201") << with([](EntryDraft& d) { d.id = QString(201, u'i'); }) << idMessage;
        QTest::newRow("empty id") << with([](EntryDraft& d) { d.id = QString(); }) << idMessage;
        // Scheme matching ignores case.
        QTest::newRow("capital scheme") << with([](EntryDraft& d) { d.sourceURL = QStringLiteral("HTTPS://Example.com/a/b"); })
                                        << QString();
        QTest::newRow("host and query") << with([](EntryDraft& d) { d.sourceURL = QStringLiteral("http://example.com?q=1"); })
                                        << QString();
        // Non-ASCII characters in the path are accepted as given.
        QTest::newRow("non-ASCII path") << with([](EntryDraft& d) { d.sourceURL = QStringLiteral("https://zh.wikipedia.org/wiki/熵"); })
                                        << QString();
        // A link needs an http or https scheme and a host; every other form gets the same message.
        QTest::newRow("ftp") << with([](EntryDraft& d) { d.sourceURL = QStringLiteral("ftp://example.com/x"); })
                             << linkMessage;
        QTest::newRow("no scheme") << with([](EntryDraft& d) { d.sourceURL = QStringLiteral("example.com/path"); })
                                   << linkMessage;
        QTest::newRow("no host") << with([](EntryDraft& d) { d.sourceURL = QStringLiteral("http:///path"); }) << linkMessage;
        QTest::newRow("scheme only") << with([](EntryDraft& d) { d.sourceURL = QStringLiteral("https://"); }) << linkMessage;
        QTest::newRow("javascript") << with([](EntryDraft& d) { d.sourceURL = QStringLiteral("javascript:alert(1)"); })
                                    << linkMessage;
    }

    void refusals()
    {
        QFETCH(EntryDraft, draft);
        QFETCH(QString, message);
        QCOMPARE(refusal(draft), message);
    }

    void normalisation()
    {
        EntryDraft draft = TestSupport::draft(QStringLiteral("  熵 \n"), QStringLiteral(" 系统有多乱 "));
        draft.category = QStringLiteral("  物理  ");
        draft.english = QStringLiteral(" Entropy ");
        draft.details = QStringLiteral(" 细节 ");
        draft.personalNote = QStringLiteral(" 我的 ");
        // Aliases are trimmed, empties are dropped and exact duplicates removed in first-seen
        // order, while A and a both stay; related ids are deduplicated and sorted.
        draft.aliases = {QStringLiteral(" A "), QStringLiteral("A"), QStringLiteral("a"), QString(), QStringLiteral("B")};
        draft.relatedIDs = {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")};
        const EntryDraft result = draft.validated();
        QCOMPARE(result.title, QStringLiteral("熵"));
        QCOMPARE(result.summary, QStringLiteral("系统有多乱"));
        QCOMPARE(result.category, QStringLiteral("物理"));
        // english, details and personalNote keep their spaces, unlike title, summary and category.
        QCOMPARE(result.english, draft.english);
        QCOMPARE(result.details, draft.details);
        QCOMPARE(result.personalNote, draft.personalNote);
        QCOMPARE(result.aliases, (QStringList{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("B")}));
        QCOMPARE(result.relatedIDs, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(draft.title, QStringLiteral("  熵 \n")); // the original is untouched

        draft.category = QStringLiteral(" \t ");
        // A blank category becomes the default name, the same one fromJson gives a draft without a
        // category.
        QCOMPARE(draft.validated().category, QStringLiteral("未分类"));
    }

    void relatedIdsSortByCodePoint()
    {
        EntryDraft draft = TestSupport::draft(QStringLiteral("熵"));
        // Code-point order puts U+FF01 before U+1F600; comparing UTF-16 units would put the emoji
        // first, because its leading surrogate 0xD83D is below 0xFF01.
        draft.relatedIDs = {QStringLiteral("😀"), QStringLiteral("！"), QStringLiteral("b"), QStringLiteral("B")};
        QCOMPARE(draft.validated().relatedIDs,
                 (QStringList{QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("！"), QStringLiteral("😀")}));
    }

    void searchText()
    {
        EntryDraft empty;
        empty.category.clear();
        // Ten single fields are joined with newlines, giving nine separators even when all are
        // empty, and no aliases add none.
        QCOMPARE(empty.searchText(), QString(9, u'\n'));

        EntryDraft draft;
        draft.title = QStringLiteral("t");
        draft.english = QStringLiteral("e");
        draft.summary = QStringLiteral("s");
        draft.analogy = QStringLiteral("an");
        draft.details = QStringLiteral("d");
        draft.caveat = QStringLiteral("c");
        draft.category = QStringLiteral("cat");
        draft.sourceTitle = QStringLiteral("st");
        draft.sourceURL = QStringLiteral("https://x.org");
        draft.sourceExcerpt = QStringLiteral("se");
        draft.personalNote = QStringLiteral("p");
        draft.aliases = {QStringLiteral("a1"), QStringLiteral("a2")};
        draft.relatedIDs = {QStringLiteral("r")};
        draft.id = QStringLiteral("id");
        // sourceURL, relatedIDs and id are left out, and each alias follows on its own line.
        QCOMPARE(draft.searchText(), QStringLiteral("t\ne\ns\nan\nd\nc\ncat\nst\nse\np\na1\na2"));
    }

    void jsonWritesEveryField()
    {
        const QJsonObject object = TestSupport::draft(QStringLiteral("熵")).toJson();
        // With no id set, fourteen members are written in sorted key order and there is no id key.
        QCOMPARE(object.size(), 14);
        QVERIFY(!object.contains(QStringLiteral("id")));
        const QString text = LibraryJSON::string(object);
        QVERIFY(text.startsWith(QStringLiteral("{\"aliases\":[]")));
        QVERIFY(text.endsWith(QStringLiteral("\"title\":\"熵\"}")));
    }

    void jsonReadsLeniently_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::newRow("title and summary only") << QByteArray(R"({"title":"t","summary":"s"})") << true;
        // Null kinds and null lists take defaults and unknown members are ignored; a missing
        // summary, a null title, wrong types and unknown kinds are refused.
        QTest::newRow("null kind and lists") << QByteArray(R"({"title":"t","summary":"s","kind":null,"aliases":null})") << true;
        QTest::newRow("unknown member") << QByteArray(R"({"title":"t","summary":"s","extra":[1]})") << true;
        QTest::newRow("no summary") << QByteArray(R"({"title":"t"})") << false;
        QTest::newRow("null title") << QByteArray(R"({"title":null,"summary":"s"})") << false;
        QTest::newRow("unknown kind") << QByteArray(R"({"title":"t","summary":"s","kind":"Concept"})") << false;
        QTest::newRow("number for text") << QByteArray(R"({"title":"t","summary":"s","english":1})") << false;
        QTest::newRow("string for list") << QByteArray(R"({"title":"t","summary":"s","aliases":"a"})") << false;
        QTest::newRow("list of numbers") << QByteArray(R"({"title":"t","summary":"s","relatedIDs":[1]})") << false;
        QTest::newRow("not an object") << QByteArray(R"(["t"])") << false;
    }

    void jsonReadsLeniently()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(DecodingError, EntryDraft::fromJson(LibraryJSON::parse(QByteArrayView(json))));
            return;
        }
        const EntryDraft draft = EntryDraft::fromJson(LibraryJSON::parse(QByteArrayView(json)));
        // Defaults after a lenient read: no id, the default category, the concept kind and empty
        // aliases and english.
        QVERIFY(!draft.id);
        QCOMPARE(draft.category, QStringLiteral("未分类"));
        QCOMPARE(draft.kind, EntryKind::Concept);
        QVERIFY(draft.aliases.isEmpty());
        QVERIFY(draft.english.isEmpty());
    }

    void jsonKeepsValuesAsGiven()
    {
        const EntryDraft draft = EntryDraft::fromJson(LibraryJSON::parse(
            QByteArrayView(R"({"title":"","summary":" s ","category":"","kind":"comparison","id":"x"})")));
        // fromJson does not normalise: empty title and category stay empty, and the summary keeps
        // its spaces.
        QCOMPARE(draft.title, QString());
        QCOMPARE(draft.summary, QStringLiteral(" s "));
        QCOMPARE(draft.category, QString());
        QCOMPARE(draft.kind, EntryKind::Comparison);
        QCOMPARE(draft.id, std::optional<QString>(QStringLiteral("x")));
        // The round trip keeps every value, the id included.
        QCOMPARE(EntryDraft::fromJson(draft.toJson()), draft);
    }

    void equalityIsCanonical()
    {
        EntryDraft composed = TestSupport::draft(QStringLiteral("Été"));
        EntryDraft decomposed = TestSupport::draft(QStringLiteral("E\u0301te\u0301"));
        // A precomposed É and E followed by a combining acute accent compare equal, while a
        // different id or alias list makes drafts unequal.
        QVERIFY(composed == decomposed);
        decomposed.id = QStringLiteral("x");
        QVERIFY(!(composed == decomposed));
        composed.id = QStringLiteral("x");
        composed.aliases = {QStringLiteral("a")};
        QVERIFY(!(composed == decomposed));
    }

    void enumerations()
    {
        QCOMPARE(rawValue(EntryKind::Comparison), QStringLiteral("comparison"));
        // Raw values are matched case-sensitively, so capitalised names give nullopt.
        QCOMPARE(entryKindFromRaw(QStringLiteral("Comparison")), std::nullopt);
        QCOMPARE(masteryFromRaw(QStringLiteral("understood")), std::optional<Mastery>(Mastery::Understood));
        QCOMPARE(masteryFromRaw(QStringLiteral("New")), std::nullopt);
        QCOMPARE(allMasteries(), (QList<Mastery>{Mastery::New, Mastery::Learning, Mastery::Understood}));
        QCOMPARE(label(Mastery::New), QStringLiteral("还没学过"));
        QCOMPARE(label(Mastery::Learning), QStringLiteral("正在理解"));
        QCOMPARE(label(Mastery::Understood), QStringLiteral("能讲明白"));
    }
};

QTEST_GUILESS_MAIN(EntryDraftTest)
#include "tst_entry_draft.moc"
