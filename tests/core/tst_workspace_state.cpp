/*
 * Tests ReadingWorkspaceState on its own, without settings: its defaults, the CollectionOrder raw
 * values and labels, the clamping in ReadingPosition, the bookkeeping of recordSelection and
 * recordPosition including the cap of 500 positions, filtering and ordering in collections, and
 * the JSON form with its shifted dates. Decoding is strict: every case in decodingFails_data must
 * throw DecodingError, while members it does not know are ignored. Helpers build collections with
 * chosen ids, titles and creation times so that each expected order can be traced by hand.
 * titleOrder changes the default locale, and cleanup restores the system locale after every test
 * function.
 */
#include "TestSupport.h"

#include "core/model/LibraryJSON.h"
#include "core/support/DescribedError.h"
#include "core/workspace/ReadingWorkspaceState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Base timestamp; tests place times relative to it so that orders follow from the offsets.
const double t0 = 1'780'000'000.0;

// Subtitle is empty and createdAt is t0 unless given, so only the fields an ordering test cares
// about need passing.
ReadingCollection collection(const QString& id, const QString& title, double createdAt = t0,
                             const QString& subtitle = QString())
{
    return ReadingCollection{id, title, subtitle, {}, createdAt};
}

QStringList ids(const QList<ReadingCollection>& collections)
{
    QStringList result;
    for (const ReadingCollection& c : collections)
        result.append(c.id);
    return result;
}

// Counts positions over all sections, the quantity the cap of 500 applies to.
qsizetype positionCount(const ReadingWorkspaceState& state)
{
    qsizetype count = 0;
    for (const auto& entries : state.positions)
        count += entries.size();
    return count;
}

QJsonObject validRecord()
{
    return QJsonDocument::fromJson(
               R"({"section":"collection:c1","selectedEntries":{"all":"e1"},"lastRead":{"c1":801692800.25},)"
               R"("positions":{"all":{"e1":{"offset":120.5,"technicalExpanded":true,"sourceExpanded":false,)"
               R"("updatedAt":801692801.5}}},"collectionOrder":"title","unknown":1})")
        .object();
}

}

class WorkspaceStateTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }
    // titleOrder sets a default locale; restoring it keeps later test functions independent of
    // that.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void defaultState()
    {
        const ReadingWorkspaceState state;
        QCOMPARE(state.section, QStringLiteral("all"));
        QVERIFY(state.selectedEntries.isEmpty());
        QVERIFY(state.lastRead.isEmpty());
        QVERIFY(state.positions.isEmpty());
        QCOMPARE(state.collectionOrder, CollectionOrder::RecentlyRead);
    }

    void collectionOrderValues()
    {
        QCOMPARE(allCollectionOrders(),
                 (QList<CollectionOrder>{CollectionOrder::RecentlyRead, CollectionOrder::Newest, CollectionOrder::Title}));
        QStringList raw, labels;
        for (CollectionOrder order : allCollectionOrders()) {
            raw.append(rawValue(order));
            labels.append(label(order));
            QCOMPARE(collectionOrderFromRaw(rawValue(order)), order);
        }
        QCOMPARE(raw, (QStringList{u"recentlyRead"_qs, u"newest"_qs, u"title"_qs}));
        QCOMPARE(labels, (QStringList{u"最近阅读"_qs, u"最近收录"_qs, u"名称"_qs}));
        // Parsing is exact: a different case, a leading space or an empty string gives no order.
        QVERIFY(!collectionOrderFromRaw(u"RecentlyRead"_qs));
        QVERIFY(!collectionOrderFromRaw(u"Title"_qs));
        QVERIFY(!collectionOrderFromRaw(u" title"_qs));
        QVERIFY(!collectionOrderFromRaw(QString()));
    }

    // Negative and non-finite offsets become 0; zero and positive ones stay as given.
    void positionOffset_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("expected");
        QTest::newRow("negative") << -3.0 << 0.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.0;
        QTest::newRow("minus infinite") << -std::numeric_limits<double>::infinity() << 0.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("positive") << 812.25 << 812.25;
    }

    void positionOffset()
    {
        QFETCH(double, given);
        QFETCH(double, expected);
        // Only the offset is adjusted; the flags and updatedAt are stored as given.
        const ReadingPosition position(given, true, false, t0);
        QCOMPARE(position.offset, expected);
        QVERIFY(position.technicalExpanded);
        QVERIFY(!position.sourceExpanded);
        QCOMPARE(position.updatedAt, t0);
    }

    // Rows give a section and the collection ids whose lastRead should be set. Only a section
    // starting with collection:, matched case-sensitively, records lastRead, under the text after
    // the prefix; the bare prefix records it under an empty id.
    void recordSelection_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("lastReadIDs");
        QTest::newRow("collection") << u"collection:c1"_qs << QStringList{u"c1"_qs};
        QTest::newRow("all") << u"all"_qs << QStringList();
        QTest::newRow("bare prefix") << u"collection:"_qs << QStringList{QString()};
        QTest::newRow("prefix in another case") << u"Collection:c1"_qs << QStringList();
    }

    void recordSelection()
    {
        QFETCH(QString, section);
        QFETCH(QStringList, lastReadIDs);
        ReadingWorkspaceState state;
        state.recordSelection(section, u"e1"_qs, t0);
        // The second call for the same section replaces the selected entry and moves lastRead to
        // t0 + 5, leaving one selection.
        state.recordSelection(section, u"e2"_qs, t0 + 5);
        QCOMPARE(state.section, section);
        QCOMPARE(state.selectedEntries.value(section), u"e2"_qs);
        QCOMPARE(state.selectedEntries.size(), 1);
        QCOMPARE(state.lastRead.keys(), lastReadIDs);
        for (const QString& id : lastReadIDs)
            QCOMPARE(state.lastRead.value(id), t0 + 5);
    }

    void recordPositionReplaces()
    {
        ReadingWorkspaceState state;
        state.recordPosition(u"all"_qs, u"e1"_qs, ReadingPosition(10, false, false, t0));
        // Recording again for the same section and entry replaces the position instead of adding
        // one.
        state.recordPosition(u"all"_qs, u"e1"_qs, ReadingPosition(20, true, true, t0 + 1));
        QCOMPARE(positionCount(state), 1);
        QCOMPARE(state.positions[u"all"_qs][u"e1"_qs], ReadingPosition(20, true, true, t0 + 1));
    }

    void recordPositionPrunesOldest()
    {
        ReadingWorkspaceState state;
        // The oldest position lies alone in its own section.
        state.recordPosition(u"favorites"_qs, u"old"_qs, ReadingPosition(1, false, false, t0 - 100));
        // With the loop, entries 1 to 499 in all plus old make exactly 500 positions.
        for (int i = 1; i < 500; ++i)
            state.recordPosition(u"all"_qs, QString::number(i), ReadingPosition(i, false, false, t0 + i));
        QCOMPARE(positionCount(state), 500);
        QVERIFY(state.positions[u"favorites"_qs].contains(u"old"_qs));

        // The 501st position pushes out the one with the smallest updatedAt, old at t0 - 100,
        // though it lies in another section. The emptied favorites map stays, and toJson writes it
        // as an empty object.
        state.recordPosition(u"recent"_qs, u"new"_qs, ReadingPosition(2, false, false, t0 + 1000));
        QCOMPARE(positionCount(state), 500);
        QVERIFY(state.positions.contains(u"favorites"_qs));
        QVERIFY(state.positions[u"favorites"_qs].isEmpty());
        QVERIFY(state.positions[u"recent"_qs].contains(u"new"_qs));
        QCOMPARE(state.toJson()[u"positions"_qs][u"favorites"_qs], QJsonValue(QJsonObject()));

        // The position just recorded goes when 500 others are newer.
        state.recordPosition(u"trash"_qs, u"stale"_qs, ReadingPosition(3, false, false, t0 - 1000));
        QCOMPARE(positionCount(state), 500);
        QVERIFY(state.positions[u"trash"_qs].isEmpty());
        // Entry 1, the oldest in all at t0 + 1, survives, showing that only stale was dropped.
        QVERIFY(state.positions[u"all"_qs].contains(u"1"_qs));
    }

    // The query is trimmed of whitespace, including the ideographic space and newlines, and an
    // empty result keeps every collection. Matching is case-insensitive against title or subtitle,
    // as b matches only by its subtitle, and ignores diacritics, whether the accent is precomposed
    // or a separate combining mark; istanbul also matches the title with a dotted capital I.
    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << QString() << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs};
        QTest::newRow("spaces only") << u" \u3000\n "_qs << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs};
        QTest::newRow("word with spaces") << u"  Reading \n"_qs << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("diacritics ignored") << u"cafe"_qs << QStringList{u"c"_qs};
        QTest::newRow("accent typed as a mark of its own") << u"cafe\u0301"_qs << QStringList{u"c"_qs};
        QTest::newRow("dotted capital I") << u"istanbul"_qs << QStringList{u"e"_qs};
        QTest::newRow("Chinese") << u"经济"_qs << QStringList{u"d"_qs};
        QTest::newRow("nothing") << u"quantum"_qs << QStringList();
    }

    void filter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const QList<ReadingCollection> input{
            collection(u"a"_qs, u"deep reading"_qs, t0 + 4),
            collection(u"b"_qs, u"Notes"_qs, t0 + 3, u"FOR READING LATER"_qs),
            collection(u"c"_qs, u"Café Talk"_qs, t0 + 2),
            collection(u"d"_qs, u"经济学笔记"_qs, t0 + 1),
            collection(u"e"_qs, u"İstanbul"_qs, t0),
        };
        const ReadingWorkspaceState state;
        // Results come back in Newest order, so expected lists follow createdAt from t0 + 4 down
        // to t0.
        QCOMPARE(ids(state.collections(input, query, CollectionOrder::Newest)), expected);
        QCOMPARE(input.size(), 5);
    }

    // Read collections come first by descending lastRead, regardless of createdAt: read-late was
    // created earliest yet leads. Unread ones follow by descending createdAt, and the tie at t0
    // falls back to ids, never-a before never-b.
    void recentlyReadOrder()
    {
        ReadingWorkspaceState state;
        state.lastRead.insert(u"read-early"_qs, t0 + 10);
        state.lastRead.insert(u"read-late"_qs, t0 + 20);
        const QList<ReadingCollection> input{
            collection(u"never-b"_qs, u"x"_qs, t0),
            collection(u"never-newer"_qs, u"x"_qs, t0 + 1),
            collection(u"read-early"_qs, u"x"_qs, t0 + 50),
            collection(u"never-a"_qs, u"x"_qs, t0),
            collection(u"read-late"_qs, u"x"_qs, t0 - 50),
        };
        QCOMPARE(ids(state.collections(input, QString(), CollectionOrder::RecentlyRead)),
                 (QStringList{u"read-late"_qs, u"read-early"_qs, u"never-newer"_qs, u"never-a"_qs, u"never-b"_qs}));
    }

    void newestOrder()
    {
        const ReadingWorkspaceState state;
        // Ids compare by code point: U+1F600 comes after U+FF01, although its UTF-16 units do not.
        const QList<ReadingCollection> input{
            collection(u"😀"_qs, u"x"_qs, t0),
            collection(u"！"_qs, u"x"_qs, t0),
            collection(u"old"_qs, u"x"_qs, t0 - 1),
            collection(u"new"_qs, u"x"_qs, t0 + 1),
        };
        // new at t0 + 1 leads, the two ids tied at t0 follow in code point order, and old at t0 -
        // 1 is last.
        QCOMPARE(ids(state.collections(input, QString(), CollectionOrder::Newest)),
                 (QStringList{u"new"_qs, u"！"_qs, u"😀"_qs, u"old"_qs}));
    }

    // The same expectations must hold under each default locale, so title order does not depend on
    // it.
    void titleOrder_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China);
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
    }

    void titleOrder()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        const ReadingWorkspaceState state;

        const QList<ReadingCollection> chapters{
            collection(u"x1"_qs, u"第10章"_qs),
            collection(u"x2"_qs, u"第2章"_qs),
            collection(u"x3"_qs, u"第1章 B"_qs),
        };
        // Numbers inside titles compare by value: 1 before 2 before 10, not 10 before 2 as plain
        // text would give.
        QCOMPARE(ids(state.collections(chapters, QString(), CollectionOrder::Title)),
                 (QStringList{u"x3"_qs, u"x2"_qs, u"x1"_qs}));
        const QList<ReadingCollection> latin{
            collection(u"y1"_qs, u"Chapter 10"_qs),
            collection(u"y2"_qs, u"chapter 9"_qs),
            collection(u"y3"_qs, u"Appendix"_qs),
        };
        // Case is ignored here, so Appendix, chapter 9 and Chapter 10 sort as words, with their
        // numbers compared by value.
        QCOMPARE(ids(state.collections(latin, QString(), CollectionOrder::Title)),
                 (QStringList{u"y3"_qs, u"y2"_qs, u"y1"_qs}));

        const QList<ReadingCollection> sameTitle{collection(u"b"_qs, u"笔记"_qs), collection(u"a"_qs, u"笔记"_qs)};
        // Equal titles fall back to ids in ascending order, whatever the input order.
        QCOMPARE(ids(state.collections(sameTitle, QString(), CollectionOrder::Title)), (QStringList{u"a"_qs, u"b"_qs}));

        // Titles that differ only in case, width or Unicode form are still ordered by their text,
        // whatever their ids and input order.
        const QList<QStringList> pairs{
            {u"abc"_qs, u"ABC"_qs},
            {u"abc"_qs, u"ａｂｃ"_qs},
            {u"\u00e9t\u00e9"_qs, u"e\u0301te\u0301"_qs},
        };
        for (const QStringList& pair : pairs) {
            const QList<ReadingCollection> forward{collection(u"a"_qs, pair[0]), collection(u"b"_qs, pair[1])};
            const QList<ReadingCollection> backward{collection(u"a"_qs, pair[1]), collection(u"b"_qs, pair[0])};
            const QList<ReadingCollection> sortedForward = state.collections(forward, QString(), CollectionOrder::Title);
            const QList<ReadingCollection> sortedBackward = state.collections(backward, QString(), CollectionOrder::Title);
            // If the ids decided these pairs, the titles would swap between the two runs;
            // comparing both positions shows they do not.
            QCOMPARE(sortedForward[0].title, sortedBackward[0].title);
            QCOMPARE(sortedForward[1].title, sortedBackward[1].title);
        }
    }

    void jsonForm()
    {
        ReadingWorkspaceState state;
        // Stored dates subtract readingWorkspaceReferenceDate: +12.25 is written as 12.25 and -1.5
        // as -1.5, so dates before the reference stay negative; lastRead is keyed by c1, taken
        // from the section.
        state.recordSelection(u"collection:c1"_qs, u"e1"_qs, readingWorkspaceReferenceDate + 12.25);
        state.recordPosition(u"all"_qs, u"e1"_qs, ReadingPosition(30.5, true, false, readingWorkspaceReferenceDate - 1.5));
        state.collectionOrder = CollectionOrder::Newest;
        const QJsonObject json = state.toJson();
        QCOMPARE(json[u"section"_qs], QJsonValue(u"collection:c1"_qs));
        QCOMPARE(json[u"selectedEntries"_qs].toObject(), (QJsonObject{{u"collection:c1"_qs, u"e1"_qs}}));
        // Dates are seconds since 2001-01-01 00:00:00 UTC.
        QCOMPARE(json[u"lastRead"_qs].toObject(), (QJsonObject{{u"c1"_qs, 12.25}}));
        QCOMPARE(json[u"positions"_qs][u"all"_qs][u"e1"_qs].toObject(),
                 (QJsonObject{{u"offset"_qs, 30.5}, {u"technicalExpanded"_qs, true},
                              {u"sourceExpanded"_qs, false}, {u"updatedAt"_qs, -1.5}}));
        QCOMPARE(json[u"collectionOrder"_qs], QJsonValue(u"newest"_qs));
    }

    void jsonRoundTrip()
    {
        // Fractions down to the ninth decimal, a section with non-Latin text and an empty section
        // map must survive compact encoding and LibraryJSON::parse unchanged.
        ReadingWorkspaceState state;
        state.recordSelection(u"collection:读书"_qs, u"e1"_qs, t0 + 0.123456);
        state.recordSelection(u"favorites"_qs, u"e2"_qs, t0 + 7.000001);
        state.recordPosition(u"all"_qs, u"e1"_qs, ReadingPosition(1234.5678, true, true, t0 + 0.987654321));
        state.recordPosition(u"recent"_qs, u"e2"_qs, ReadingPosition(0, false, true, t0 - 3600.0001));
        state.positions.insert(u"trash"_qs, {});
        state.collectionOrder = CollectionOrder::Title;
        const QByteArray bytes = QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact);
        QCOMPARE(ReadingWorkspaceState::fromJson(LibraryJSON::parse(QByteArrayView(bytes))), state);
    }

    void decodingValid()
    {
        // The unknown member does not make decoding fail.
        const ReadingWorkspaceState state = ReadingWorkspaceState::fromJson(validRecord());
        QCOMPARE(state.section, u"collection:c1"_qs);
        QCOMPARE(state.selectedEntries.value(u"all"_qs), u"e1"_qs);
        QCOMPARE(state.lastRead.value(u"c1"_qs), 1'780'000'000.25);
        QCOMPARE(state.positions[u"all"_qs][u"e1"_qs], ReadingPosition(120.5, true, false, 1'780'000'001.5));
        QCOMPARE(state.collectionOrder, CollectionOrder::Title);
    }

    // Each row removes or replaces one member of validRecord: missing lastRead, positions or
    // section, a null section, an order that is not an exact raw value, a date as text, a selected
    // id as a number, positions as a list, a section map holding a string, a position missing
    // updatedAt, and offset or flag values of the wrong JSON type, such as 1 for a boolean.
    void decodingFails_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value"); // undefined removes the member
        const QJsonValue removed(QJsonValue::Undefined);
        QTest::newRow("no lastRead") << u"lastRead"_qs << removed;
        QTest::newRow("no positions") << u"positions"_qs << removed;
        QTest::newRow("no section") << u"section"_qs << removed;
        QTest::newRow("null section") << u"section"_qs << QJsonValue();
        QTest::newRow("unknown order") << u"collectionOrder"_qs << QJsonValue(u"alphabetical"_qs);
        QTest::newRow("order in capitals") << u"collectionOrder"_qs << QJsonValue(u"Title"_qs);
        QTest::newRow("ISO date") << u"lastRead"_qs << QJsonValue(QJsonObject{{u"c1"_qs, u"2026-01-01T00:00:00Z"_qs}});
        QTest::newRow("selected id a number") << u"selectedEntries"_qs << QJsonValue(QJsonObject{{u"all"_qs, 3}});
        QTest::newRow("positions a list") << u"positions"_qs << QJsonValue(QJsonArray());
        QTest::newRow("section map a string") << u"positions"_qs << QJsonValue(QJsonObject{{u"all"_qs, u"x"_qs}});
        QTest::newRow("position without updatedAt")
            << u"positions"_qs
            << QJsonValue(QJsonObject{{u"all"_qs, QJsonObject{{u"e1"_qs, QJsonObject{{u"offset"_qs, 1},
                                                                                     {u"technicalExpanded"_qs, true},
                                                                                     {u"sourceExpanded"_qs, false}}}}}});
        QTest::newRow("offset as text")
            << u"positions"_qs
            << QJsonValue(QJsonObject{{u"all"_qs, QJsonObject{{u"e1"_qs, QJsonObject{{u"offset"_qs, u"1"_qs},
                                                                                     {u"technicalExpanded"_qs, true},
                                                                                     {u"sourceExpanded"_qs, false},
                                                                                     {u"updatedAt"_qs, 1}}}}}});
        QTest::newRow("flag as number")
            << u"positions"_qs
            << QJsonValue(QJsonObject{{u"all"_qs, QJsonObject{{u"e1"_qs, QJsonObject{{u"offset"_qs, 1},
                                                                                     {u"technicalExpanded"_qs, 1},
                                                                                     {u"sourceExpanded"_qs, false},
                                                                                     {u"updatedAt"_qs, 1}}}}}});
    }

    void decodingFails()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        QJsonObject record = validRecord();
        // Undefined marks removal, since a default QJsonValue is null, which the null section row
        // needs to insert.
        if (value.isUndefined())
            record.remove(path);
        else
            record.insert(path, value);
        // Each broken record must throw DecodingError rather than decode into a partial state.
        QVERIFY_THROWS_EXCEPTION(DecodingError, ReadingWorkspaceState::fromJson(record));
    }
};

QTEST_GUILESS_MAIN(WorkspaceStateTest)
#include "tst_workspace_state.moc"
