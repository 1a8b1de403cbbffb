/*
 * Tests Entry's JSON form and EntryPatch. sampleEntry builds one fixed entry that the tests
 * serialize, parse back and patch. Entry::fromJson is expected to be strict, refusing missing,
 * mistyped or unknown-valued members. A patch changes only the fields it sets, and setting a field
 * to an empty value clears it.
 */
#include "TestSupport.h"
#include "core/model/Entry.h"
#include "core/model/EntryPatch.h"
#include "core/model/LibraryJSON.h"
#include "core/support/DescribedError.h"

#include <QTest>

namespace {

// deletedAt is left unset, so storedForm can add it and see a tenth member appear.
Entry sampleEntry()
{
    Entry entry;
    entry.id = QStringLiteral("e1");
    entry.revision = 3;
    entry.content = TestSupport::draft(QStringLiteral("熵"), QStringLiteral("系统有多乱"));
    entry.content.id = entry.id;
    entry.content.english = QStringLiteral("Entropy");
    entry.content.aliases = {QStringLiteral("混乱度")};
    entry.mastery = Mastery::Learning;
    entry.favorite = true;
    entry.createdAt = 1'700'000'000;
    entry.updatedAt = 1'700'000'100;
    entry.nextReviewAt = 1'700'000'200;
    entry.reviewCount = 2;
    return entry;
}

// Takes the object by value, so the caller's object stays intact.
QJsonObject withoutMember(QJsonObject object, const QString& key)
{
    object.remove(key);
    return object;
}

}

class EntryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void storedForm()
    {
        Entry entry = sampleEntry();
        const QString text = LibraryJSON::string(entry.toJson());
        // Without deletedAt the object has nine members; the prefix and suffix checks rely on the
        // text listing keys in sorted order.
        QCOMPARE(entry.toJson().size(), 9);
        QVERIFY(text.startsWith(QStringLiteral("{\"content\":{\"aliases\":[\"混乱度\"]")));
        QVERIFY(text.contains(QStringLiteral("\"id\":\"e1\",\"kind\":\"concept\"")));
        // Times are stored as UTC ISO-8601 text with whole seconds, not as numbers.
        QVERIFY(text.contains(QStringLiteral("\"createdAt\":\"2023-11-14T22:13:20Z\",\"favorite\":true,\"id\":\"e1\",")));
        QVERIFY(text.endsWith(QStringLiteral("\"reviewCount\":2,\"revision\":3,\"updatedAt\":\"2023-11-14T22:15:00Z\"}")));

        entry.deletedAt = 1'700'000'300;
        // An unset deletedAt is omitted rather than written as null.
        QVERIFY(entry.toJson().contains(QStringLiteral("deletedAt")));
        QCOMPARE(entry.toJson().size(), 10);
    }

    void roundTripCutsFractions()
    {
        Entry whole = sampleEntry();
        whole.lastOpenedAt = 1'700'000'050;
        QCOMPARE(Entry::fromJsonText(LibraryJSON::bytes(whole.toJson())), whole);

        Entry fractional = sampleEntry();
        // The text form drops fractions of a second: adding 0.75 to updatedAt reads back as the
        // whole second, so the round trip is not equal.
        fractional.updatedAt += 0.75;
        const Entry back = Entry::fromJsonText(LibraryJSON::bytes(fractional.toJson()));
        QVERIFY(!(back == fractional));
        QCOMPARE(back.updatedAt, 1'700'000'100.0);
    }

    void strictReading_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("valid");
        const QJsonObject good = sampleEntry().toJson();
        QJsonObject minimalContent = good;
        // Content with only title and summary is still accepted, so the other content fields take
        // defaults when read.
        minimalContent.insert(QStringLiteral("content"), QJsonObject{{QStringLiteral("title"), QStringLiteral("t")},
                                                                     {QStringLiteral("summary"), QStringLiteral("s")}});
        QJsonObject badMastery = good;
        badMastery.insert(QStringLiteral("mastery"), QStringLiteral("expert"));
        QJsonObject nullDeleted = good;
        nullDeleted.insert(QStringLiteral("deletedAt"), QJsonValue::Null);
        QJsonObject fractionalRevision = good;
        fractionalRevision.insert(QStringLiteral("revision"), 2.5);
        QJsonObject numericDate = good;
        // A date given as a number is refused; only the text form is read.
        numericDate.insert(QStringLiteral("createdAt"), 1'700'000'000);
        QJsonObject stringFavorite = good;
        stringFavorite.insert(QStringLiteral("favorite"), QStringLiteral("true"));

        QTest::newRow("complete") << good << true;
        QTest::newRow("content with title and summary only") << minimalContent << true;
        QTest::newRow("null deletedAt") << nullDeleted << true;
        QTest::newRow("no reviewCount") << withoutMember(good, QStringLiteral("reviewCount")) << false;
        QTest::newRow("no content") << withoutMember(good, QStringLiteral("content")) << false;
        QTest::newRow("unknown mastery") << badMastery << false;
        QTest::newRow("fractional revision") << fractionalRevision << false;
        QTest::newRow("numeric date") << numericDate << false;
        QTest::newRow("text for flag") << stringFavorite << false;
    }

    void strictReading()
    {
        QFETCH(QJsonObject, json);
        QFETCH(bool, valid);
        // Invalid rows must throw DecodingError specifically, not just any exception.
        if (valid)
            QCOMPARE(Entry::fromJson(json).id, QStringLiteral("e1"));
        else
            QVERIFY_THROWS_EXCEPTION(DecodingError, Entry::fromJson(json));
    }

    void patchApplying()
    {
        Entry entry = sampleEntry();
        entry.deletedAt = 1'700'000'300;
        // An empty patch changes nothing, including deletedAt.
        QCOMPARE(EntryPatch().applying(entry), entry);

        EntryPatch favorite;
        favorite.favorite = false;
        Entry expected = entry;
        expected.favorite = false;
        QCOMPARE(favorite.applying(entry), expected);

        EntryPatch clearing;
        // An optional set to an empty value clears the field, unlike an unset optional; untouched
        // fields such as title and deletedAt keep their values.
        clearing.english = QString();
        clearing.aliases = QStringList();
        clearing.kind = EntryKind::Comparison;
        // Applying a patch does not trim, so the note keeps its spaces.
        clearing.personalNote = QStringLiteral(" 笔记 ");
        const Entry cleared = clearing.applying(entry);
        QVERIFY(cleared.content.english.isEmpty());
        QVERIFY(cleared.content.aliases.isEmpty());
        QCOMPARE(cleared.content.kind, EntryKind::Comparison);
        QCOMPARE(cleared.content.personalNote, QStringLiteral(" 笔记 "));
        QCOMPARE(cleared.deletedAt, entry.deletedAt);
        QCOMPARE(cleared.content.title, entry.content.title);
    }

    void patchFromContent()
    {
        const Entry entry = sampleEntry();
        EntryDraft draft = TestSupport::draft(QStringLiteral("新名"), QStringLiteral("新解释"));
        draft.id = QStringLiteral("other");
        // A patch built from content leaves favorite unset and sets the content fields, so the
        // draft's empty english and aliases clear the entry's, while the draft's id is ignored.
        const EntryPatch patch = EntryPatch::fromContent(draft);
        QVERIFY(!patch.favorite);
        const Entry patched = patch.applying(entry);
        QCOMPARE(patched.id, entry.id);
        QCOMPARE(patched.content.id, entry.content.id);
        QCOMPARE(patched.favorite, entry.favorite);
        QCOMPARE(patched.mastery, entry.mastery);
        QCOMPARE(patched.content.title, QStringLiteral("新名"));
        QVERIFY(patched.content.english.isEmpty());
        QVERIFY(patched.content.aliases.isEmpty());
    }

    void patchJson()
    {
        EntryPatch patch;
        patch.favorite = false;
        // Only the fields that are set are written.
        QCOMPARE(LibraryJSON::string(patch.toJson()), QStringLiteral("{\"favorite\":false}"));
        // A null member reads as unset, while empty text or an empty list reads as set to empty.
        const EntryPatch read = EntryPatch::fromJson(
            LibraryJSON::parse(QByteArrayView(R"({"title":null,"english":"","aliases":[],"kind":"comparison"})")));
        QVERIFY(!read.title);
        QCOMPARE(read.english, std::optional<QString>(QString()));
        QCOMPARE(read.aliases, std::optional<QStringList>(QStringList()));
        QCOMPARE(read.kind, std::optional<EntryKind>(EntryKind::Comparison));
        QVERIFY_THROWS_EXCEPTION(DecodingError, EntryPatch::fromJson(LibraryJSON::parse(QByteArrayView(R"({"kind":"x"})"))));
        QVERIFY_THROWS_EXCEPTION(DecodingError, EntryPatch::fromJson(LibraryJSON::parse(QByteArrayView(R"({"favorite":1})"))));
    }
};

QTEST_GUILESS_MAIN(EntryTest)
#include "tst_entry.moc"
