#include "AppTestSupport.h"
#include "SQLiteFaults.h"
#include "StatementHook.h"

#include "core/model/LibraryError.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

using namespace AppTestSupport;

namespace {

void makeFavorite(DictionaryStore& store, const QString& id)
{
    EntryPatch patch;
    patch.favorite = true;
    store.update(id, patch, store.entry(id).revision, u"mcp"_qs);
}

void moveToTrash(DictionaryStore& store, const QString& id)
{
    store.trash(id, store.entry(id).revision, u"mcp"_qs);
}

// The record as the settings file on disk holds it. Another QSettings of this process would share the
// unsynced values; a copy of the file shows what is on disk.
ReadingWorkspaceState stateOnDisk(ModelFixture& fixture)
{
    const QString copy = fixture.settings().fileName() + u".copy"_qs;
    QFile::remove(copy);
    if (!QFile::copy(fixture.settings().fileName(), copy))
        return {};
    QSettings onDisk(copy, QSettings::IniFormat);
    return ReadingWorkspacePreferences(&onDisk, fixture.direct().libraryIdentifier()).load();
}

// Counts the requests a settings object gets to write its file: it writes on the thread it belongs to.
class WriteRequests : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

}

class AppStartupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        SQLiteFaults::install();
        TestSupport::StatementHook::install();
    }
    void cleanup() { SQLiteFaults::set(SQLiteFaults::Fault::None); }

    // The saved section comes back with the entry last selected in it; a collection that no longer
    // exists and an unknown text start in `all`, which is then saved.
    void restoresTheSavedSection_data()
    {
        QTest::addColumn<QString>("savedKey");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("expectedKey");
        QTest::addColumn<QString>("expectedSelection");
        QTest::newRow("trash") << u"trash"_qs << u"e007"_qs << u"trash"_qs << u"e007"_qs;
        QTest::newRow("favorites") << u"favorites"_qs << u"e011"_qs << u"favorites"_qs << u"e011"_qs;
        QTest::newRow("collection") << u"collection:*"_qs << u"c003"_qs << u"collection:*"_qs << u"c003"_qs;
        QTest::newRow("vanished collection") << u"collection:gone"_qs << u"c003"_qs << u"all"_qs << u"c000"_qs;
        QTest::newRow("unknown text") << u"Trash"_qs << u"e020"_qs << u"all"_qs << u"c000"_qs;
        QTest::newRow("remembered entry gone from section") << u"favorites"_qs << u"e020"_qs << u"favorites"_qs
                                                            << u"e010"_qs;
    }
    void restoresTheSavedSection()
    {
        QFETCH(QString, savedKey);
        QFETCH(QString, remembered);
        QFETCH(QString, expectedKey);
        QFETCH(QString, expectedSelection);

        ModelFixture fixture;
        DictionaryStore& store = fixture.direct();
        addEntries(store, 5, u"c"_qs, u"一篇文章"_qs);
        addEntries(store, 30);
        moveToTrash(store, u"e005"_qs);
        moveToTrash(store, u"e007"_qs);
        makeFavorite(store, u"e010"_qs);
        makeFavorite(store, u"e011"_qs);
        const QString collectionID = store.collections(false).first().id;
        const auto resolve = [&](QString key) { return key.replace(u'*', collectionID); };

        ReadingWorkspaceState saved;
        saved.section = resolve(savedKey);
        saved.selectedEntries.insert(saved.section, remembered);
        fixture.saveState(saved);

        AppModel& model = fixture.model();
        // Saved by start-up itself, before any selection is recorded.
        QString savedWhenReady;
        connect(&model, &AppModel::readyChanged, this, [&] { savedWhenReady = fixture.savedState().section; });
        fixture.start();
        QVERIFY(model.ready());
        QVERIFY(!model.error());
        QCOMPARE(savedWhenReady, resolve(expectedKey));
        QCOMPARE(model.section().storageKey(), resolve(expectedKey));
        QCOMPARE(model.selectedID(), std::optional<QString>(expectedSelection));
        QTRY_COMPARE(model.selectedEntry() ? model.selectedEntry()->id : QString(), expectedSelection);
        QCOMPARE(fixture.savedState().section, resolve(expectedKey));
    }

    void selectsTheRememberedEntryOnItsPage()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 130);
        ReadingWorkspaceState saved;
        saved.selectedEntries.insert(u"all"_qs, ids.at(74));
        fixture.saveState(saved);

        AppModel& model = fixture.model();
        std::optional<bool> loadingWhenReady;
        connect(&model, &AppModel::readyChanged, this, [&] { loadingWhenReady = model.isLoading(); });
        QVERIFY(model.isLoading());
        fixture.start();

        QCOMPARE(loadingWhenReady, std::optional<bool>(true));
        QVERIFY(!model.isLoading());
        QCOMPARE(model.pageOffset(), 60);
        QCOMPARE(model.total(), 130);
        QCOMPARE(loadedIDs(model), ids.mid(60, 60));
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.at(74)));
        QTRY_VERIFY(model.selectedEntry().has_value());
        QCOMPARE(model.selectedEntry()->id, ids.at(74));
    }

    // Absent or unreadable records start in `all`, ordered by recent reading, on the first entry.
    void unreadableRecordStartsFresh_data()
    {
        QTest::addColumn<QVariant>("record");
        QTest::newRow("absent") << QVariant();
        QTest::newRow("not JSON") << QVariant(QByteArray("{not json"));
        QTest::newRow("text instead of bytes")
            << QVariant(QString::fromUtf8(R"({"section":"trash","selectedEntries":{},"lastRead":{},"positions":{},"collectionOrder":"title"})"));
        QTest::newRow("positions missing")
            << QVariant(QByteArray(R"({"section":"trash","selectedEntries":{},"lastRead":{},"collectionOrder":"title"})"));
        QTest::newRow("unknown order")
            << QVariant(QByteArray(R"({"section":"trash","selectedEntries":{},"lastRead":{},"positions":{},"collectionOrder":"Title"})"));
    }
    void unreadableRecordStartsFresh()
    {
        QFETCH(QVariant, record);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 70);
        moveToTrash(fixture.direct(), ids.at(3));
        if (record.isValid())
            fixture.settings().setValue(fixture.settingsKey(), record);

        AppModel& model = fixture.start();
        QVERIFY(model.ready());
        QVERIFY(model.section() == LibrarySection::all());
        QCOMPARE(model.collectionOrder(), CollectionOrder::RecentlyRead);
        QCOMPARE(model.pageOffset(), 0);
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.first()));
        // Start-up rewrites the record in its readable form.
        QTRY_COMPARE(fixture.savedState().selectedEntries.value(u"all"_qs), ids.first());
        QCOMPARE(fixture.savedState().section, u"all"_qs);
    }

    void restoresTheCollectionOrder()
    {
        ModelFixture fixture;
        // Alpha is the older, so the default order would put Beta first.
        fixture.clock().advance(-100);
        addEntries(fixture.direct(), 2, u"a"_qs, u"Alpha"_qs);
        fixture.clock().advance(50);
        addEntries(fixture.direct(), 2, u"b"_qs, u"Beta"_qs);
        fixture.clock().advance(50);
        ReadingWorkspaceState saved;
        saved.collectionOrder = CollectionOrder::Title;
        fixture.saveState(saved);

        AppModel& model = fixture.start();
        QCOMPARE(model.collectionOrder(), CollectionOrder::Title);
        QCOMPARE(model.visibleCollections().size(), 2);
        QCOMPARE(model.visibleCollections().at(0).title, u"Alpha"_qs);
        QCOMPARE(model.visibleCollections().at(1).title, u"Beta"_qs);
    }

    // A library that cannot be opened is reported once, and start-up is never tried again.
    void failedOpenIsShownOnceAndNeverRetried()
    {
        ModelFixture fixture;
        int opened = 0;
        fixture.environment().openStore = [&opened]() -> std::shared_ptr<DictionaryStore> {
            ++opened;
            throw LibraryError::database(u"无法打开词库"_qs);
        };
        AppModel& model = fixture.model();
        QSignalSpy errors(&model, &AppModel::errorChanged);
        model.pollForExternalChanges();
        fixture.start();

        QCOMPARE(opened, 1);
        QCOMPARE(model.error(), std::optional<QString>(u"无法打开词库"_qs));
        QVERIFY(!model.isLoading());
        QVERIFY(!model.ready());
        QVERIFY(!model.store());

        model.setError(std::nullopt);
        bool again = false;
        model.bootstrap([&again] { again = true; });
        QVERIFY(again);
        idle(200);
        QCOMPARE(opened, 1);
        QVERIFY(!model.error());
        QCOMPARE(errors.count(), 2);
        QVERIFY(!model.ready());
        QVERIFY(!model.isLoading());
    }

    void secondStartUpDoesNothing()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 3);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());
        LoadCounter loads(model);
        QVERIFY(await([&](auto done) { model.bootstrap(done); }));
        idle(100);
        QCOMPARE(loads.count(), 0);
        QVERIFY(model.ready());
    }

    // The data version cannot be read: start-up ends with the store open and nothing restored.
    void failedDataVersionEndsStartUp()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 3, u"e"_qs, u"文章"_qs);
        const QString path = fixture.library().path();
        fixture.environment().openStore = [path] {
            auto store = std::make_shared<DictionaryStore>(path, false);
            SQLiteFaults::set(SQLiteFaults::Fault::Everything);
            return store;
        };
        AppModel& model = fixture.start();
        SQLiteFaults::set(SQLiteFaults::Fault::None);

        QVERIFY(model.store());
        QCOMPARE(model.error(), std::optional<QString>(u"disk I/O error"_qs));
        QVERIFY(!model.ready());
        QVERIFY(!model.isLoading());
        QCOMPARE(model.stats(), LibraryStats());
        QVERIFY(model.collections().isEmpty());
        QVERIFY(model.entries().isEmpty());
        QVERIFY(fixture.settings().allKeys().isEmpty());
    }

    // The library identifier cannot be read: counters and collections are there, the workspace is not.
    void failedLibraryIdentifierEndsStartUp()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 3, u"e"_qs, u"文章"_qs);
        const QString path = fixture.library().path();
        fixture.environment().openStore = [path] {
            auto store = std::make_shared<DictionaryStore>(path, false);
            SQLiteFaults::set(SQLiteFaults::Fault::Writes);
            return store;
        };
        AppModel& model = fixture.start();
        SQLiteFaults::set(SQLiteFaults::Fault::None);

        QVERIFY(model.store());
        QCOMPARE(model.error(), std::optional<QString>(u"disk I/O error"_qs));
        QVERIFY(!model.ready());
        QVERIFY(!model.isLoading());
        QCOMPARE(model.stats().entries, 3);
        QCOMPARE(model.collections().size(), 1);
        QCOMPARE(model.visibleCollections().size(), 1);
        QVERIFY(model.entries().isEmpty());
        QVERIFY(fixture.settings().allKeys().isEmpty());
    }

    // Start-up only reads a library that has its identifier: another process holding the write lock
    // (a long import by the agent server) does not stop it. A write of start-up would wait out the busy
    // time-out and fail; the opened stamp of the selection, the one write that follows start-up, waits
    // here, however long, until start-up has ended.
    void startsWhileAnotherProcessWrites()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        fixture.direct().libraryIdentifier();
        TestSupport::OtherConnection agent(fixture.library().path());
        agent.exec(u"BEGIN IMMEDIATE"_qs);
        TestSupport::Gate stampHeld;
        TestSupport::StatementHook stamp("UPDATE entries SET opened_at", [&stampHeld] { stampHeld.wait(); });
        bool finished = false;
        fixture.model().bootstrap([&finished] { finished = true; });
        QTRY_VERIFY(finished);
        stampHeld.open();
        agent.exec(u"ROLLBACK"_qs);
        AppModel& model = fixture.model();
        QVERIFY(!model.error());
        QVERIFY(model.ready());
        QCOMPARE(loadedIDs(model), ids);
    }

    // Counters and collections that cannot be read are shown, and start-up goes on without them.
    void failedMetadataIsShownAndStartUpGoesOn()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 4, u"e"_qs, u"文章"_qs);
        const QString collectionID = fixture.direct().collections(false).first().id;
        ReadingWorkspaceState saved;
        saved.section = u"collection:"_qs + collectionID;
        saved.selectedEntries.insert(saved.section, ids.at(2));
        fixture.saveState(saved);
        TestSupport::OtherConnection(fixture.library().path()).exec(u"UPDATE collections SET payload='{}'"_qs);

        AppModel& model = fixture.start();
        QVERIFY(model.error().has_value());
        QVERIFY(model.ready());
        QVERIFY(model.collections().isEmpty());
        // The collection could not be seen, so the section falls back to `all`.
        QVERIFY(model.section() == LibrarySection::all());
        QCOMPARE(loadedIDs(model), ids);
        QCOMPARE(model.selectedID(), std::optional<QString>(ids.first()));
    }

    // Without settings of its own the model keeps the workspace in the application's standard settings.
    void usesTheStandardSettingsByDefault()
    {
        QTemporaryDir folder;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        QCoreApplication::setOrganizationName(u"VarnolyTests"_qs);
        QCoreApplication::setApplicationName(u"StandardSettings"_qs);
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        fixture.environment().settings = nullptr;
        AppModel& model = fixture.start();
        QTRY_COMPARE(model.selectedEntry() ? model.selectedEntry()->id : QString(), ids.first());
        model.prepareForQuit();

        QSettings standard;
        QVERIFY(standard.fileName().startsWith(folder.path()));
        ReadingWorkspacePreferences preferences(&standard, fixture.direct().libraryIdentifier());
        QCOMPARE(preferences.load().selectedEntries.value(u"all"_qs), ids.first());
        QVERIFY(fixture.settings().allKeys().isEmpty());
    }

    // The record is on disk as soon as the model has been told the application quits.
    void quittingWritesTheRecordToDisk()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        // An id of any text survives the record's round trip.
        EntryDraft first = TestSupport::draft(u"词a"_qs);
        first.id = u"概念：一 “引号”"_qs;
        fixture.direct().create(first, u"mcp"_qs);
        AppModel& model = fixture.start();
        QTRY_COMPARE(model.selectedEntry() ? model.selectedEntry()->id : QString(), *first.id);
        idle(50);

        model.recordReadingPosition(ReadingPosition(321.5, true, false, fixture.clock().now()), ids.at(1), u"all"_qs);
        model.prepareForQuit();

        const ReadingWorkspaceState state = stateOnDisk(fixture);
        QCOMPARE(state.positions.value(u"all"_qs).value(ids.at(1)).offset, 321.5);
        QCOMPARE(state.selectedEntries.value(u"all"_qs), *first.id);
    }

    // Every change of the workspace reaches the disk within moments, without waiting for the quit (so
    // that it survives a crash), but the file is never written on the main thread, where a write can
    // hold up a search for a tenth of a second: the main thread's settings are never asked to write.
    void changesReachTheDiskWrittenOffTheMainThread()
    {
        ModelFixture fixture;
        const QStringList ids = addEntries(fixture.direct(), 3);
        WriteRequests requests;
        fixture.settings().installEventFilter(&requests);
        AppModel& model = fixture.start();
        QTRY_COMPARE(stateOnDisk(fixture).selectedEntries.value(u"all"_qs), ids.first());

        model.select(ids.at(2));
        QTRY_COMPARE(stateOnDisk(fixture).selectedEntries.value(u"all"_qs), ids.at(2));
        model.recordReadingPosition(ReadingPosition(88, false, false, fixture.clock().now()), ids.at(2), u"all"_qs);
        QTRY_COMPARE(stateOnDisk(fixture).positions.value(u"all"_qs).value(ids.at(2)).offset, 88.0);
        model.setCollectionOrder(CollectionOrder::Title);
        QTRY_COMPARE(stateOnDisk(fixture).collectionOrder, CollectionOrder::Title);
        QCOMPARE(requests.count, 0);
        // The model's own view of the record agrees.
        QCOMPARE(fixture.savedState().collectionOrder, CollectionOrder::Title);
    }
};

QTEST_GUILESS_MAIN(AppStartupTest)
#include "tst_app_startup.moc"
