#include "AppTestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace AppTestSupport;

namespace {

QStringList titlesOf(const QList<ReadingCollection>& collections)
{
    QStringList titles;
    for (const ReadingCollection& collection : collections)
        titles.append(collection.title);
    return titles;
}

// Three collections made one after another: Alpha the oldest, Gamma the newest.
void addCollections(ModelFixture& fixture)
{
    fixture.clock().advance(-30);
    addEntries(fixture.direct(), 2, u"a"_qs, u"Alpha 札记"_qs);
    fixture.clock().advance(10);
    addEntries(fixture.direct(), 2, u"b"_qs, u"Beta"_qs);
    fixture.clock().advance(10);
    addEntries(fixture.direct(), 2, u"g"_qs, u"Gamma"_qs);
    fixture.clock().advance(10);
}

}

class AppCollectionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::isolate(); }

    // The filter follows the text only once it has stopped changing for the debounce time: every write,
    // also of the text already there, starts the wait again. The writes come with no event handled
    // between them, so the wait cannot end between them however busy the machine is; and timers end in
    // the order of their deadlines, so a wait of the debounce time that the test starts just before the
    // last write ends before the filter applies.
    void filterIsDebounced()
    {
        ModelFixture fixture;
        addCollections(fixture);
        AppModel& model = fixture.start();
        // The loaded selection recomputes the list too.
        QVERIFY(settle(model));
        const QStringList all{u"Gamma"_qs, u"Beta"_qs, u"Alpha 札记"_qs};
        QCOMPARE(titlesOf(model.visibleCollections()), all);
        QSignalSpy visible(&model, &AppModel::visibleCollectionsChanged);
        LoadCounter loads(model);
        EventOrder order(fixture.environment().collectionSearchDebounceMs, u"debounce time"_qs);
        connect(&model, &AppModel::visibleCollectionsChanged, &order, [&order] { order.append(u"filtered"_qs); });

        const QStringList texts{u"a"_qs, u"al"_qs, u"alp"_qs, u"alph"_qs, u"alpha"_qs, u"alpha"_qs};
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (i == texts.size() - 1)
                order.startWait();
            model.setCollectionSearch(texts.at(i));
            QCOMPARE(model.collectionSearch(), texts.at(i));
        }
        QCOMPARE(visible.count(), 0);
        QTRY_COMPARE(order.events().size(), 2);
        QCOMPARE(order.events(), (QStringList{u"debounce time"_qs, u"filtered"_qs}));
        QCOMPARE(titlesOf(model.visibleCollections()), QStringList{u"Alpha 札记"_qs});

        // Spaces alone filter nothing out; the list itself is never reloaded.
        model.setCollectionSearch(u"   "_qs);
        QTRY_COMPARE(titlesOf(model.visibleCollections()), all);
        QCOMPARE(loads.count(), 0);
    }

    // Assigning the order, also the one in force, saves it and recomputes the list at once.
    void orderIsSavedAndAppliedOnEveryAssignment()
    {
        ModelFixture fixture;
        fixture.environment().collectionSearchDebounceMs = 60000;
        addCollections(fixture);
        AppModel& model = fixture.start();
        QCOMPARE(fixture.savedState().collectionOrder, CollectionOrder::RecentlyRead);

        // A filter is pending: recomputing applies it at once.
        model.setCollectionSearch(u"BETA"_qs);
        QCOMPARE(model.visibleCollections().size(), 3);
        fixture.settings().remove(fixture.settingsKey());
        model.setCollectionOrder(CollectionOrder::RecentlyRead);
        QCOMPARE(titlesOf(model.visibleCollections()), QStringList{u"Beta"_qs});
        QVERIFY(fixture.writtenSettings().contains(fixture.settingsKey()));
        QCOMPARE(fixture.savedState().collectionOrder, CollectionOrder::RecentlyRead);

        model.setCollectionSearch(QString());
        QSignalSpy order(&model, &AppModel::collectionOrderChanged);
        model.setCollectionOrder(CollectionOrder::Title);
        QCOMPARE(order.count(), 1);
        QCOMPARE(titlesOf(model.visibleCollections()), (QStringList{u"Alpha 札记"_qs, u"Beta"_qs, u"Gamma"_qs}));
        QCOMPARE(fixture.savedState().collectionOrder, CollectionOrder::Title);
        model.setCollectionOrder(CollectionOrder::Newest);
        QCOMPARE(titlesOf(model.visibleCollections()), (QStringList{u"Gamma"_qs, u"Beta"_qs, u"Alpha 札记"_qs}));
        QCOMPARE(fixture.savedState().collectionOrder, CollectionOrder::Newest);
    }

    // Reading in a collection moves it to the top as soon as the detail has loaded, without waiting
    // for a pending filter.
    void justReadCollectionMovesToTheTop()
    {
        ModelFixture fixture;
        fixture.environment().collectionSearchDebounceMs = 60000;
        addCollections(fixture);
        AppModel& model = fixture.start();
        const ReadingCollection alpha = model.visibleCollections().last();
        QCOMPARE(alpha.title, u"Alpha 札记"_qs);
        model.setCollectionSearch(u" "_qs);

        std::optional<QString> topWhenShown;
        connect(&model, &AppModel::selectedEntryChanged, this, [&] {
            if (model.selectedEntry())
                topWhenShown = model.visibleCollections().first().title;
        });
        model.setSection(LibrarySection::collection(alpha.id));
        QTRY_VERIFY(topWhenShown.has_value());
        QCOMPARE(*topWhenShown, alpha.title);
        QCOMPARE(titlesOf(model.visibleCollections()), (QStringList{u"Alpha 札记"_qs, u"Gamma"_qs, u"Beta"_qs}));
        QCOMPARE(fixture.savedState().lastRead.value(alpha.id), fixture.clock().now());
    }

    // Refreshed collections pass through the filter and order in force.
    void refreshedCollectionsAreFilteredAndOrdered()
    {
        ModelFixture fixture;
        addCollections(fixture);
        AppModel& model = fixture.start();
        model.setCollectionSearch(u"a"_qs);
        QTRY_COMPARE(model.visibleCollections().size(), 3);
        model.setCollectionSearch(u"alpha"_qs);
        QTRY_COMPARE(model.visibleCollections().size(), 1);

        addEntries(fixture.direct(), 1, u"z"_qs, u"Zeta"_qs, u"ALPHA 续篇"_qs);
        QVERIFY(await([&](auto done) { model.refreshMetadata(done); }));
        QCOMPARE(model.collections().size(), 4);
        QCOMPARE(titlesOf(model.visibleCollections()), (QStringList{u"Zeta"_qs, u"Alpha 札记"_qs}));
    }
};

QTEST_GUILESS_MAIN(AppCollectionsTest)
#include "tst_app_collections.moc"
