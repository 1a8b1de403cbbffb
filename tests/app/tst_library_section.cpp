/*
 * Tests how LibrarySection maps between a section value, its storage key and its default heading.
 * The five fixed sections use bare keys, and a collection uses the prefix "collection:" followed
 * by its id as it stands. fromStorageKey never fails: any key it does not recognise, including
 * case or spacing variants, reads as all. A key with the exact prefix reads as a collection even
 * when the rest looks like another key.
 */
#include "app/LibrarySection.h"

#include <QTest>

// Lets QTest data columns hold LibrarySection values.
Q_DECLARE_METATYPE(LibrarySection)

class LibrarySectionTest : public QObject {
    Q_OBJECT
private slots:
    void storageKeyAndHeading_data()
    {
        QTest::addColumn<LibrarySection>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("heading");
        QTest::newRow("all") << LibrarySection::all() << u"all"_qs << u"我的概念词典"_qs;
        QTest::newRow("recent") << LibrarySection::recent() << u"recent"_qs << u"最近读过"_qs;
        QTest::newRow("favorites") << LibrarySection::favorites() << u"favorites"_qs << u"值得再读"_qs;
        QTest::newRow("review") << LibrarySection::review() << u"review"_qs << u"温故知新"_qs;
        QTest::newRow("trash") << LibrarySection::trash() << u"trash"_qs << u"废纸篓"_qs;
        // Every collection shares one default heading, whatever its id.
        QTest::newRow("collection") << LibrarySection::collection(u"c-1"_qs) << u"collection:c-1"_qs << u"文章阅读集"_qs;
        QTest::newRow("collection, empty id") << LibrarySection::collection(QString()) << u"collection:"_qs
                                              << u"文章阅读集"_qs;
        // Only the leading "collection:" is stripped, so "collection:a:b" round-trips with the id
        // "a:b".
        QTest::newRow("collection, id with colon") << LibrarySection::collection(u"a:b"_qs) << u"collection:a:b"_qs
                                                   << u"文章阅读集"_qs;
    }
    void storageKeyAndHeading()
    {
        QFETCH(LibrarySection, section);
        QFETCH(QString, key);
        QFETCH(QString, heading);
        QCOMPARE(section.storageKey(), key);
        QCOMPARE(section.defaultHeading(), heading);
        QVERIFY(LibrarySection::fromStorageKey(key) == section);
    }

    void readingAKeyNeverFails_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<LibrarySection>("section");
        QTest::newRow("All") << u"All"_qs << LibrarySection::all();
        QTest::newRow("empty") << QString() << LibrarySection::all();
        QTest::newRow("favorite") << u"favorite"_qs << LibrarySection::all();
        QTest::newRow("Trash") << u"Trash"_qs << LibrarySection::all();
        QTest::newRow("trailing space") << u"review "_qs << LibrarySection::all();
        QTest::newRow("Collection:x") << u"Collection:x"_qs << LibrarySection::all();
        QTest::newRow("collection without colon") << u"collection"_qs << LibrarySection::all();
        // The prefix is tested before the exact keys: "collection:trash" is the collection with id
        // "trash", not the trash.
        QTest::newRow("bare prefix") << u"collection:"_qs << LibrarySection::collection(QString());
        QTest::newRow("prefix before exact keys") << u"collection:trash"_qs << LibrarySection::collection(u"trash"_qs);
    }
    void readingAKeyNeverFails()
    {
        QFETCH(QString, key);
        QFETCH(LibrarySection, section);
        QVERIFY(LibrarySection::fromStorageKey(key) == section);
    }

    void equality()
    {
        QVERIFY(LibrarySection::collection(u"a"_qs) == LibrarySection::collection(u"a"_qs));
        QVERIFY(!(LibrarySection::collection(u"a"_qs) == LibrarySection::collection(u"b"_qs)));
        // A collection with an empty id is still a collection and differs from all, although both
        // report an empty collectionID.
        QVERIFY(!(LibrarySection::collection(QString()) == LibrarySection::all()));
        QVERIFY(!(LibrarySection::review() == LibrarySection::trash()));
        // A default-constructed section is all.
        QVERIFY(LibrarySection() == LibrarySection::all());
        QCOMPARE(LibrarySection::all().collectionID(), QString());
    }
};

QTEST_GUILESS_MAIN(LibrarySectionTest)
#include "tst_library_section.moc"
