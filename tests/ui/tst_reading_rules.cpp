// The reading pane's pure rules: which header actions show where, which column blocks an entry shows,
// which source links open, and the copied explanation.
#include "ui/reading/ColumnBlocks.h"
#include "ui/reading/HeaderActions.h"

#include <QTest>

using Item = HeaderActions::MenuItem;
using Mode = HeaderActions::ModeControl;
// The three types are registered with Qt's meta-type system so that QTest::addColumn and QFETCH
// can carry whole HeaderActions, ColumnBlocks and Entry values in the data rows below.
Q_DECLARE_METATYPE(HeaderActions)
Q_DECLARE_METATYPE(ColumnBlocks)
Q_DECLARE_METATYPE(Entry)

namespace {

// Builds the baseline entry, with id "e1" and only a title and a summary. A row passes a lambda to
// change just the fields it tests, and an empty function leaves the baseline as it is.
Entry entry(std::function<void(Entry&)> change = {})
{
    Entry e;
    e.id = QStringLiteral("e1");
    e.content.title = QStringLiteral("熵");
    e.content.summary = QStringLiteral("混乱程度。");
    if (change)
        change(e);
    return e;
}

// The blocks of a plain entry outside reading mode, clean note, no related entries.
ColumnBlocks plain()
{
    // The expected blocks for entry() with no related entries, outside reading mode and not
    // unsaved. relatedTitle is set even though related stays false, and sourceTitle holds a title
    // even though entry() sets no source title, so columnBlocks must fill both in by itself.
    ColumnBlocks blocks;
    blocks.masteryBadge = true;
    blocks.relatedTitle = QStringLiteral("把概念连起来");
    blocks.noteCardInline = true;
    blocks.sourceTitle = QStringLiteral("手动收录");
    return blocks;
}

// Each row starts from plain() and sets only the fields it expects to differ, so a row reads as
// its difference from the baseline.
ColumnBlocks plainWith(std::function<void(ColumnBlocks&)> change)
{
    ColumnBlocks blocks = plain();
    change(blocks);
    return blocks;
}

}

class ReadingRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The four combinations of reading mode and trash. In reading mode the menu gains three items
    // and a divider before the copy item. The trash state only swaps the last item between Trash
    // and Restore. The first flag is true only for a live entry outside reading mode, and the
    // second only outside reading mode.
    void headerActions_data()
    {
        QTest::addColumn<bool>("readingMode");
        QTest::addColumn<bool>("inTrash");
        QTest::addColumn<HeaderActions>("expected");
        QTest::newRow("library, live entry")
            << false << false << HeaderActions{Mode::EnterButton, true, true, {Item::CopyExplanation, Item::Divider, Item::Trash}};
        QTest::newRow("library, entry in the trash")
            << false << true << HeaderActions{Mode::EnterButton, false, true, {Item::CopyExplanation, Item::Divider, Item::Restore}};
        QTest::newRow("reading mode, live entry")
            << true << false
            << HeaderActions{Mode::ReturnButton, false, false,
                             {Item::Favorite, Item::Edit, Item::History, Item::Divider, Item::CopyExplanation, Item::Divider, Item::Trash}};
        QTest::newRow("reading mode, entry in the trash")
            << true << true
            << HeaderActions{Mode::ReturnButton, false, false,
                             {Item::Favorite, Item::Edit, Item::History, Item::Divider, Item::CopyExplanation, Item::Divider, Item::Restore}};
    }

    void headerActions()
    {
        QFETCH(bool, readingMode);
        QFETCH(bool, inTrash);
        QFETCH(HeaderActions, expected);
        // The leading :: is needed because the slot is also called headerActions and would hide
        // the free function inside the member.
        QCOMPARE(::headerActions(readingMode, inTrash), expected);
    }

    // related is the count of related entries passed to columnBlocks. unsaved only matters
    // together with readingMode, as the rows below show.
    void columnBlocks_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<int>("related");
        QTest::addColumn<bool>("readingMode");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<ColumnBlocks>("expected");
        QTest::newRow("title and summary only") << entry() << 0 << false << false << plain();
        QTest::newRow("in the trash") << entry([](Entry& e) { e.deletedAt = 5.0; }) << 0 << false << false
                                      << plainWith([](ColumnBlocks& b) { b.trashNotice = true; });
        QTest::newRow("english name") << entry([](Entry& e) { e.content.english = QStringLiteral("entropy"); }) << 0
                                      << false << false << plainWith([](ColumnBlocks& b) { b.english = true; });
        // The analogy shows even if it holds only spaces, while details and a caveat that are
        // blank after trimming do not.
        QTest::newRow("analogy of spaces shows; blank details and caveat do not")
            << entry([](Entry& e) {
                   e.content.analogy = QStringLiteral("  ");
                   e.content.details = QStringLiteral(" \n ");
                   // An ideographic space and a tab also count as blank here.
                   e.content.caveat = QStringLiteral("\u3000\t");
               })
            << 0 << false << false << plainWith([](ColumnBlocks& b) { b.analogy = true; });
        // A caveat on its own also turns on the deeper section.
        QTest::newRow("caveat without details") << entry([](Entry& e) { e.content.caveat = QStringLiteral("边界"); }) << 0
                                                << false << false << plainWith([](ColumnBlocks& b) {
                                                       b.deeper = true;
                                                       b.caveat = true;
                                                   });
        QTest::newRow("details without caveat") << entry([](Entry& e) { e.content.details = QStringLiteral("细节"); }) << 0
                                                << false << false << plainWith([](ColumnBlocks& b) {
                                                       b.deeper = true;
                                                       b.details = true;
                                                   });
        // Once a caveat shows, the details show with it, even when they are blank.
        QTest::newRow("blank details beside a caveat still show")
            << entry([](Entry& e) {
                   e.content.details = QStringLiteral(" ");
                   e.content.caveat = QStringLiteral("边界");
               })
            << 0 << false << false << plainWith([](ColumnBlocks& b) {
                   b.deeper = true;
                   b.details = true;
                   b.caveat = true;
               });
        // Any related count above zero turns the related block on, and the title stays the
        // single-concept one.
        QTest::newRow("single concept with related") << entry() << 3 << false << false
                                                     << plainWith([](ColumnBlocks& b) { b.related = true; });
        // A Comparison entry keeps related on but gets its own related title.
        QTest::newRow("comparison unit with related")
            << entry([](Entry& e) { e.content.kind = EntryKind::Comparison; }) << 2 << false << false
            << plainWith([](ColumnBlocks& b) {
                   b.related = true;
                   b.relatedTitle = QStringLiteral("拆开来看，更容易懂");
               });
        // Reading mode drops the mastery badge and moves the note from an inline card into a
        // disclosure.
        QTest::newRow("reading mode, clean") << entry() << 0 << true << false << plainWith([](ColumnBlocks& b) {
            b.masteryBadge = false;
            b.noteCardInline = false;
            b.noteDisclosure = true;
        });
        QTest::newRow("reading mode, unsaved") << entry() << 0 << true << true << plainWith([](ColumnBlocks& b) {
            b.masteryBadge = false;
            b.noteCardInline = false;
            b.noteDisclosure = true;
            b.unsavedMarker = true;
        });
        // Outside reading mode, unsaved changes nothing in the blocks.
        QTest::newRow("unsaved outside reading mode: the card has its own marker")
            << entry() << 0 << false << true << plain();
        // A valid URL becomes sourceLink, and a non-empty excerpt turns the excerpt block on.
        QTest::newRow("source with link and excerpt")
            << entry([](Entry& e) {
                   e.content.sourceTitle = QStringLiteral("《物理》");
                   e.content.sourceURL = QStringLiteral("https://example.org/a?b=1");
                   e.content.sourceExcerpt = QStringLiteral("原文");
               })
            << 0 << false << false << plainWith([](ColumnBlocks& b) {
                   b.sourceTitle = QStringLiteral("《物理》");
                   b.sourceLink = QUrl(QStringLiteral("https://example.org/a?b=1"));
                   b.excerpt = true;
               });
        // Only this exact source title turns on the sample notice.
        QTest::newRow("sample notes") << entry([](Entry& e) { e.content.sourceTitle = QStringLiteral("示例概念笔记"); }) << 0
                                      << false << false << plainWith([](ColumnBlocks& b) {
                                             b.sourceTitle = QStringLiteral("示例概念笔记");
                                             b.sampleNotice = true;
                                         });
        // The title is matched as it stands, so a trailing space is enough to keep the notice off,
        // and sourceTitle keeps the space.
        QTest::newRow("sample title with a trailing space is not the sample")
            << entry([](Entry& e) { e.content.sourceTitle = QStringLiteral("用户提供的概念笔记 "); }) << 0 << false << false
            << plainWith([](ColumnBlocks& b) { b.sourceTitle = QStringLiteral("用户提供的概念笔记 "); });
    }

    void columnBlocks()
    {
        QFETCH(Entry, entry);
        QFETCH(int, related);
        QFETCH(bool, readingMode);
        QFETCH(bool, unsaved);
        QFETCH(ColumnBlocks, expected);
        // Each field is compared on its own first, so that a failure names the field that differs.
        // The final == then also covers anything the list leaves out.
        const ColumnBlocks blocks = ::columnBlocks(entry, related, readingMode, unsaved);
        QCOMPARE(blocks.trashNotice, expected.trashNotice);
        QCOMPARE(blocks.english, expected.english);
        QCOMPARE(blocks.masteryBadge, expected.masteryBadge);
        QCOMPARE(blocks.analogy, expected.analogy);
        QCOMPARE(blocks.deeper, expected.deeper);
        QCOMPARE(blocks.details, expected.details);
        QCOMPARE(blocks.caveat, expected.caveat);
        QCOMPARE(blocks.related, expected.related);
        QCOMPARE(blocks.relatedTitle, expected.relatedTitle);
        QCOMPARE(blocks.noteCardInline, expected.noteCardInline);
        QCOMPARE(blocks.noteDisclosure, expected.noteDisclosure);
        QCOMPARE(blocks.unsavedMarker, expected.unsavedMarker);
        QCOMPARE(blocks.sourceTitle, expected.sourceTitle);
        QCOMPARE(blocks.sourceLink, expected.sourceLink);
        QCOMPARE(blocks.excerpt, expected.excerpt);
        QCOMPARE(blocks.sampleNotice, expected.sampleNotice);
        QVERIFY(blocks == expected);
    }

    // Only http and https links with a host and no space are accepted, and the scheme comes back
    // in lower case. An empty "opens" means the link must be refused.
    void sourceLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opens");
        QTest::newRow("https") << QStringLiteral("https://example.org/path?q=1#x") << QStringLiteral("https://example.org/path?q=1#x");
        QTest::newRow("http, upper-case scheme") << QStringLiteral("HTTP://example.org") << QStringLiteral("http://example.org");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << QString();
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QString();
        QTest::newRow("file with host") << QStringLiteral("file://host/etc/passwd") << QString();
        QTest::newRow("no host") << QStringLiteral("http:///x") << QString();
        QTest::newRow("no scheme") << QStringLiteral("example.org/page") << QString();
        QTest::newRow("ftp") << QStringLiteral("ftp://example.org/a") << QString();
        QTest::newRow("space inside") << QStringLiteral("http://exa mple.org") << QString();
        QTest::newRow("data") << QStringLiteral("data:text/html,<script>") << QString();
    }

    void sourceLink()
    {
        QFETCH(QString, text);
        QFETCH(QString, opens);
        const std::optional<QUrl> url = ::sourceLink(text);
        // An empty expected string stands for std::nullopt, so a link is either accepted or
        // refused, and never accepted with an empty URL.
        QCOMPARE(url.has_value(), !opens.isEmpty());
        if (url)
            QCOMPARE(url->toString(), opens);
    }

    // The copied explanation keeps every field as it is, also an empty analogy; the position text.
    void explanationAndPosition()
    {
        // Title and summary are set to one letter each, so that the joining text is easy to see.
        Entry e = entry([](Entry& x) {
            x.content.title = QStringLiteral("T");
            x.content.summary = QStringLiteral("S");
        });
        // With an empty analogy the text still ends with the blank line and the empty analogy
        // slot: title, newline, summary, newline, newline.
        QCOMPARE(explanationText(e), QStringLiteral("T\nS\n\n"));
        e.content.analogy = QStringLiteral(" 像 <b>水</b> ");
        // The analogy is copied verbatim, with its outer spaces and its markup kept.
        QCOMPARE(explanationText(e), QStringLiteral("T\nS\n\n 像 <b>水</b> "));
        // The first argument is zero-based and is shown plus one, so 2 of 12 reads as 3. The two
        // spaces after the slash appear for a total of 12 and also for a total of 1.
        QCOMPARE(collectionPositionText(2, 12), QStringLiteral("/  3 / 12"));
        QCOMPARE(collectionPositionText(0, 1), QStringLiteral("/  1 / 1"));
    }
};

// The class is declared in this .cpp file with Q_OBJECT, so the generated moc file must be
// included here for it to link.
QTEST_MAIN(ReadingRulesTest)
#include "tst_reading_rules.moc"
