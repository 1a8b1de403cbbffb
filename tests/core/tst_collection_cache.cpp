// The decoded collections kept by their payload bytes: the same bytes give the collection a fresh
// decoding gives, other bytes are decoded afresh, failures keep nothing, and the cache stays bounded.
#include "TestSupport.h"
#include "core/model/LibraryJSON.h"
#include "core/store/CollectionCache.h"

#include <QTest>

#include <thread>
#include <vector>

namespace {

// Title, empty field and timestamp are fixed, so payloads differ only by id and member order.
QByteArray payload(const QString& id, const QStringList& members)
{
    const ReadingCollection collection{id, QStringLiteral("集"), QString(), members, 1'780'000'000.0};
    return LibraryJSON::bytes(collection.toJson());
}

ReadingCollection decodedAfresh(const QByteArray& bytes)
{
    // The reference result: a decoding that bypasses the cache.
    return ReadingCollection::fromJson(LibraryJSON::parse(QByteArrayView(bytes)));
}

}

class CollectionCacheTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void sameBytesSameCollection()
    {
        CollectionCache cache;
        const QByteArray first = payload(QStringLiteral("c1"), {QStringLiteral("a"), QStringLiteral("b")});
        // Same id and members in another order, so its bytes differ from first.
        const QByteArray second = payload(QStringLiteral("c1"), {QStringLiteral("b"), QStringLiteral("a")});
        QCOMPARE(cache.decode(first), decodedAfresh(first));
        QCOMPARE(cache.decode(first), decodedAfresh(first));
        // Decoding identical bytes twice keeps a single cached item.
        QCOMPARE(cache.size(), 1);
        // One changed byte order is another payload.
        QCOMPARE(cache.decode(second).entryIDs, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        QCOMPARE(cache.size(), 2);
    }

    void failuresKeepNothing()
    {
        CollectionCache cache;
        // Decoding this object throws, and throwing on both attempts shows a failure is not stored
        // as a result.
        const QByteArray broken = R"({"id":"c1","title":"集"})";
        for (int i = 0; i < 2; ++i) {
            bool threw = false;
            try {
                cache.decode(broken);
            } catch (const std::exception&) {
                threw = true;
            }
            QVERIFY(threw);
        }
        QCOMPARE(cache.size(), 0);
    }

    void staysBounded()
    {
        CollectionCache cache;
        // Ten more distinct payloads than countLimit: the size must not exceed the limit, and the
        // newest payload still decodes correctly.
        for (int i = 0; i < CollectionCache::countLimit + 10; ++i)
            cache.decode(payload(QString::number(i), {}));
        QVERIFY(cache.size() <= CollectionCache::countLimit);
        const QByteArray last = payload(QString::number(CollectionCache::countLimit + 9), {});
        QCOMPARE(cache.decode(last), decodedAfresh(last));
    }

    void severalThreads()
    {
        CollectionCache cache;
        QList<QByteArray> payloads;
        // Ids repeat every ten, but each member list differs, so all forty byte arrays are
        // distinct and the cache ends with 40 items.
        for (int i = 0; i < 40; ++i)
            payloads.append(payload(QString::number(i % 10), {QString::number(i)}));
        std::vector<std::thread> threads;
        std::atomic<int> wrong{0};
        // Four threads decode the same payloads concurrently; wrong counts every result that
        // differs from a fresh decoding.
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int round = 0; round < 50; ++round) {
                    for (const QByteArray& bytes : payloads) {
                        if (!(cache.decode(bytes) == decodedAfresh(bytes)))
                            ++wrong;
                    }
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(wrong.load(), 0);
        QCOMPARE(cache.size(), 40);
    }
};

QTEST_GUILESS_MAIN(CollectionCacheTest)
#include "tst_collection_cache.moc"
