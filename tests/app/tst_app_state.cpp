/*
 * Tests AppModel's state apart from start-up. They cover the defaults of a model nothing has
 * started, flags and errors that signal only on a real change, and headings per section. They also
 * cover toast timing and the order of signals after a page load. The rest test the background
 * helper, which runs work off the main thread and hands back an Outcome, or the exception's text,
 * on the main thread. It drops the completion when its receiver or the model is gone.
 */
#include "AppTestSupport.h"

#include "core/model/LibraryError.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace AppTestSupport;

class AppStateTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::isolate(); }

    // A model that is only constructed never calls openStore and shows empty defaults, yet already
    // reports itself as loading and not ready.
    void createdModelOpensNothing()
    {
        ModelFixture fixture;
        int opened = 0;
        // openStore throws on any call, so any attempt to open the library would be counted and
        // would also surface as an error.
        fixture.environment().openStore = [&opened]() -> std::shared_ptr<DictionaryStore> {
            ++opened;
            throw LibraryError::database(u"不应打开"_qs);
        };
        AppModel& model = fixture.model();
        // Lets queued events run for a while, so a deferred open would have happened before the
        // count is checked.
        idle(100);

        QCOMPARE(opened, 0);
        QVERIFY(!model.store());
        QVERIFY(model.section() == LibrarySection::all());
        QCOMPARE(model.search(), QString());
        QVERIFY(!model.masteryFilter());
        QVERIFY(model.entries().isEmpty());
        QCOMPARE(model.total(), 0);
        QCOMPARE(model.pageOffset(), 0);
        // The model starts in the loading state; only a finished start-up clears it.
        QVERIFY(model.isLoading());
        QVERIFY(!model.ready());
        QVERIFY(!model.selectedID());
        QVERIFY(!model.selectedEntry());
        QVERIFY(model.relatedEntries().isEmpty());
        QVERIFY(model.collections().isEmpty());
        QVERIFY(model.visibleCollections().isEmpty());
        QCOMPARE(model.collectionSearch(), QString());
        QCOMPARE(model.collectionOrder(), CollectionOrder::RecentlyRead);
        QCOMPARE(model.stats(), LibraryStats());
        QVERIFY(!model.isSaving());
        QVERIFY(!model.error());
        QVERIFY(!model.toast());
        QCOMPARE(model.reviewedThisSession(), 0);
        QVERIFY(!model.editorPresented());
        QVERIFY(!model.editingEntry());
        QVERIFY(!model.importPresented());
        QVERIFY(!model.agentPresented());
        QVERIFY(!model.historyPresented());
        QVERIFY(!model.isReadingMode());
        QCOMPARE(model.focusSearch(), 0);
        QVERIFY(model.noteDrafts().cache().isEmpty());
        QCOMPARE(model.heading(), u"我的概念词典"_qs);
        QVERIFY(!model.activeCollection());
        QVERIFY(!model.hasMore());
    }

    // The flags the views set directly announce each real change once, followed by `changed()`.
    void directlySetFlagsAnnounceRealChanges()
    {
        ModelFixture fixture;
        AppModel& model = fixture.model();
        QSignalSpy changed(&model, &AppModel::changed);

        // Pointers to members let one loop check each flag's setter, getter and change signal in
        // the same way.
        struct Flag {
            void (AppModel::*set)(bool);
            bool (AppModel::*get)() const;
            void (AppModel::*signal)();
        };
        const Flag flags[] = {
            {&AppModel::setEditorPresented, &AppModel::editorPresented, &AppModel::editorPresentedChanged},
            {&AppModel::setImportPresented, &AppModel::importPresented, &AppModel::importPresentedChanged},
            {&AppModel::setAgentPresented, &AppModel::agentPresented, &AppModel::agentPresentedChanged},
            {&AppModel::setHistoryPresented, &AppModel::historyPresented, &AppModel::historyPresentedChanged},
            {&AppModel::setReadingMode, &AppModel::isReadingMode, &AppModel::isReadingModeChanged},
        };
        for (const Flag& flag : flags) {
            QSignalSpy spy(&model, flag.signal);
            // One changed spy serves every flag, so it is cleared each round to count only this
            // flag's signals.
            changed.clear();
            (model.*flag.set)(true);
            (model.*flag.set)(true);
            QVERIFY((model.*flag.get)());
            (model.*flag.set)(false);
            QVERIFY(!(model.*flag.get)());
            // Two set(true) calls and one set(false) make two real changes, because the repeated
            // true emits nothing; so both spies count 2, not 3.
            QCOMPARE(spy.count(), 2);
            QCOMPARE(changed.count(), 2);
        }

        QSignalSpy errors(&model, &AppModel::errorChanged);
        model.setError(u"出错了"_qs);
        // The same text again is no change, so only the first call and the clearing emit, which
        // makes errors count 2.
        model.setError(u"出错了"_qs);
        QCOMPARE(model.error(), std::optional<QString>(u"出错了"_qs));
        model.setError(std::nullopt);
        QVERIFY(!model.error());
        QCOMPARE(errors.count(), 2);
    }

    void headingFollowsSectionAndCollections()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 3, u"a"_qs, u"<b>第一章</b> & 其他"_qs);
        AppModel& model = fixture.start();
        QCOMPARE(model.collections().size(), 1);
        // The store holds one collection whose title contains markup and an ampersand, and the
        // heading must show that title as it is.
        const ReadingCollection collection = model.collections().first();

        const std::pair<LibrarySection, QString> plain[] = {
            {LibrarySection::recent(), u"最近读过"_qs},   {LibrarySection::favorites(), u"值得再读"_qs},
            {LibrarySection::review(), u"温故知新"_qs},   {LibrarySection::trash(), u"废纸篓"_qs},
            {LibrarySection::all(), u"我的概念词典"_qs},
        };
        for (const auto& [section, heading] : plain) {
            model.setSection(section);
            QCOMPARE(model.heading(), heading);
            QVERIFY(!model.activeCollection());
        }

        model.setSection(LibrarySection::collection(collection.id));
        QCOMPARE(model.activeCollection(), std::optional<ReadingCollection>(collection));
        QCOMPARE(model.heading(), u"<b>第一章</b> & 其他"_qs);

        // An id that matches no collection gives no active collection and the generic heading for
        // collections instead of a title.
        model.setSection(LibrarySection::collection(u"gone"_qs));
        QVERIFY(!model.activeCollection());
        QCOMPARE(model.heading(), u"文章阅读集"_qs);
    }

    // A newer toast replaces the text at once and shows for its full time; the older timer never
    // clears it. Timers end in the order of their deadlines: the first toast's time would end before a
    // toast's time that the test starts just before the second toast, which ends before the clearing.
    void toastShowsOneTextAtATime()
    {
        ModelFixture fixture;
        AppModel& model = fixture.model();
        QSignalSpy toasts(&model, &AppModel::toastChanged);
        // The marker "toast time" goes into the same list as the toast changes, so the list shows
        // whether the clearing came before or after a full toast time.
        EventOrder order(fixture.environment().toastMs, u"toast time"_qs);
        connect(&model, &AppModel::toastChanged, &order, [&order, &model] {
            // A cleared toast is logged as "cleared", which tells the clearing apart from a text
            // change.
            order.append(model.toast().value_or(u"cleared"_qs));
        });

        model.notify(u"第一条"_qs);
        QCOMPARE(model.toast(), std::optional<QString>(u"第一条"_qs));
        order.startWait();
        model.notify(u"第二条"_qs);
        QCOMPARE(model.toast(), std::optional<QString>(u"第二条"_qs));
        QTRY_COMPARE(order.events().size(), 4);
        // Had the first toast's timer cleared the text, "cleared" would come before "toast time"
        // in this list.
        QCOMPARE(order.events(), (QStringList{u"第一条"_qs, u"第二条"_qs, u"toast time"_qs, u"cleared"_qs}));
        AppTestSupport::idle(fixture.environment().toastMs);
        // After a further toast time there are still just three changes, two texts and one
        // clearing, so no late second clearing came.
        QCOMPARE(toasts.count(), 3);
    }

    // The toast stays for its whole time. A coarse timer fires up to 5% early when the end of its time
    // lies just past a round time, so each toast here starts where that would happen.
    void toastNeverLeavesEarly()
    {
        ModelFixture fixture;
        const int toastMs = fixture.environment().toastMs;
        AppModel& model = fixture.model();
        for (int i = 0; i < 5; ++i) {
            // Picks a start whose end falls 3 to 10 ms past a multiple of 100 ms; for example, a
            // current deadline of 12345 plus a toast time of 1560 gives 13905, remainder 5, which
            // qualifies.
            const auto pastRound = [toastMs] {
                const qint64 end = QDeadlineTimer::current(Qt::PreciseTimer).deadline() + toastMs;
                return end % 100 >= 3 && end % 100 <= 10;
            };
            // Spins the event loop until the current time gives such an end.
            while (!pastRound())
                QCoreApplication::processEvents();
            QElapsedTimer shown;
            qint64 cleared = -1;
            // Only the clearing, where toast() has no value, records how long the text was shown.
            const QMetaObject::Connection watch = connect(&model, &AppModel::toastChanged, this, [&] {
                if (!model.toast())
                    cleared = shown.elapsed();
            });
            shown.start();
            model.notify(u"已保存"_qs);
            QTRY_VERIFY_WITH_TIMEOUT(cleared >= 0, 5000);
            // The lambda captures this round's locals by reference, so it is disconnected before
            // they go out of scope.
            disconnect(watch);
            // On failure, prints the measured milliseconds when the toast cleared before toastMs
            // had passed.
            QVERIFY2(cleared >= toastMs, qPrintable(QString::number(cleared)));
        }
    }

    void repeatedToastTextIsShownAgain()
    {
        ModelFixture fixture;
        AppModel& model = fixture.model();
        QSignalSpy toasts(&model, &AppModel::toastChanged);
        model.notify(u"已复制连接命令"_qs);
        model.notify(u"已复制连接命令"_qs);
        // The same text shown twice still emits twice; the one clearing then brings the count to
        // 3.
        QCOMPARE(toasts.count(), 2);
        QTRY_VERIFY(!model.toast());
        QCOMPARE(toasts.count(), 3);
    }

    // After a load, every field of the step holds its new value before the first signal is sent.
    void signalsFollowTheWholeStep()
    {
        ModelFixture fixture;
        addEntries(fixture.direct(), 130);
        AppModel& model = fixture.model();
        // Records the fields as seen from inside entriesChanged, so a field still holding its old
        // value when the signal is sent would show up here.
        QList<std::tuple<qsizetype, qint64, bool, qint64>> seen;
        QObject::connect(&model, &AppModel::entriesChanged, [&] {
            seen.append({model.entries().size(), model.total(), model.isLoading(), model.pageOffset()});
        });
        QSignalSpy changed(&model, &AppModel::changed);
        fixture.start();
        // Start-up sends entriesChanged once: 60 of 130 entries, loading finished, offset 0.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.last(), std::make_tuple(qsizetype(60), qint64(130), false, qint64(0)));

        QVERIFY(loadFrom(model, 60));
        QCOMPARE(seen.size(), 2);
        // Loading from offset 60 gives the second page, entries 60 to 119, so 60 again, with total
        // unchanged and the offset now 60.
        QCOMPARE(seen.last(), std::make_tuple(qsizetype(60), qint64(130), false, qint64(60)));
        QVERIFY(changed.count() > 0);
    }

    void backgroundDeliversOnTheMainThread()
    {
        ModelFixture fixture;
        AppModel& model = fixture.model();
        // Atomic because the work thread writes it while the main thread reads it; doneThread is
        // only written by the completion.
        std::atomic<QThread*> workThread = nullptr;
        QThread* doneThread = nullptr;
        std::optional<int> value;
        bool finished = false;
        model.background<int>(
            &model,
            [&workThread] {
                workThread = QThread::currentThread();
                return 42;
            },
            [&](Outcome<int> outcome) {
                doneThread = QThread::currentThread();
                value = outcome.value;
                finished = true;
            });
        QVERIFY(ModelFixture::wait(finished));
        QCOMPARE(value, std::optional<int>(42));
        // The work ran on a thread other than the test's, and the completion came back on the
        // test's thread.
        QVERIFY(workThread.load() != QThread::currentThread());
        QCOMPARE(doneThread, QThread::currentThread());
    }

    // Each kind makes the work throw a different exception. The notFound text adds its id to a
    // fixed message, conflict has its own fixed text, a std::exception gives its own message, and
    // anything else gives a generic one.
    void backgroundTurnsExceptionsIntoText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("invalid") << 0 << u"请写下一句话解释。"_qs;
        QTest::newRow("not found") << 1 << u"找不到词条：x-1"_qs;
        QTest::newRow("conflict") << 2 << u"词条已在其他窗口或 Agent 中被修改。请刷新后重试，避免覆盖新内容。"_qs;
        QTest::newRow("std::exception") << 3 << u"坏了"_qs;
        QTest::newRow("anything else") << 4 << u"发生了未知错误。"_qs;
    }
    void backgroundTurnsExceptionsIntoText()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        ModelFixture fixture;
        AppModel& model = fixture.model();
        bool finished = false;
        Outcome<int> result;
        model.background<int>(
            &model,
            [kind]() -> int {
                switch (kind) {
                case 0:
                    throw LibraryError::invalid(u"请写下一句话解释。"_qs);
                case 1:
                    throw LibraryError::notFound(u"x-1"_qs);
                case 2:
                    throw LibraryError::conflict();
                case 3:
                    throw std::runtime_error("坏了");
                default:
                    // An int is no exception class at all, so this case reaches the catch-all
                    // text.
                    throw 7;
                }
            },
            [&](Outcome<int> outcome) {
                result = outcome;
                finished = true;
            });
        QVERIFY(ModelFixture::wait(finished));
        // The failed outcome carries only the error text; succeeded() reports false.
        QVERIFY(!result.succeeded());
        QCOMPARE(result.error, text);
    }

    void receiverDestroyedBeforeDeliveryGetsNothing()
    {
        ModelFixture fixture;
        AppModel& model = fixture.model();
        // A separate receiver lets the test destroy it while its work is still sleeping.
        auto receiver = std::make_unique<QObject>();
        auto worked = std::make_shared<std::atomic<bool>>(false);
        bool delivered = false;
        bool otherDelivered = false;
        model.background<int>(
            receiver.get(),
            [worked] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                *worked = true;
                return 1;
            },
            [&delivered](Outcome<int>) { delivered = true; });
        // The receiver is destroyed during the work's 50 ms sleep, before any result can come
        // back.
        receiver.reset();
        // A later piece of work for a live receiver still arrives, after the first one finished.
        model.background<int>(&model, [] { return 2; }, [&otherDelivered](Outcome<int>) { otherDelivered = true; });
        QVERIFY(ModelFixture::wait(otherDelivered));
        // The first work still ran to its end; only its delivery is dropped.
        QTRY_VERIFY(worked->load());
        idle(50);
        // Even after a further pause, the completion for the destroyed receiver has not run.
        QVERIFY(!delivered);
    }

    // Destroying the model waits for the work still running and drops its completion.
    void destroyedModelDrainsItsPool()
    {
        ModelFixture fixture;
        AppModel& model = fixture.start();
        auto finishedWork = std::make_shared<std::atomic<int>>(0);
        bool delivered = false;
        const std::shared_ptr<DictionaryStore> store = model.store();
        // Four jobs, each sleeping and then reading the store, keep the pool busy when the model
        // is destroyed.
        for (int i = 0; i < 4; ++i) {
            model.background<qint64>(
                &model,
                [store, finishedWork] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(80));
                    const qint64 total = store->stats().entries;
                    ++*finishedWork;
                    return total;
                },
                [&delivered](Outcome<qint64>) { delivered = true; });
        }
        // A select of an id no entry has, and a refresh, are issued just before destruction, so
        // these calls also meet the teardown.
        model.select(u"missing"_qs);
        model.refreshLibrary();
        fixture.destroyModel();
        // All four jobs had finished by the time destroyModel returned, so destruction waited for
        // them.
        QCOMPARE(finishedWork->load(), 4);
        idle(100);
        // No completion runs afterwards, though every job's work finished.
        QVERIFY(!delivered);
    }
};

QTEST_GUILESS_MAIN(AppStateTest)
#include "tst_app_state.moc"
