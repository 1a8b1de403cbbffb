// The change history is read through the model, off the main thread, and handed to the view that asked
// for it while that view lives.
#include "AppTestSupport.h"

#include <QTest>
#include <QThread>

using namespace AppTestSupport;

namespace {

using History = Outcome<QList<ChangeRecord>>;

// Loads the history and waits for it (no value when it never arrives).
std::optional<History> load(AppModel& model, const QString& id, int limit, QObject* receiver)
{
    std::optional<History> result;
    bool onMainThread = false;
    model.loadHistory(id, limit, receiver, [&](History outcome) {
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        result = std::move(outcome);
    });
    if (!ModelFixture::waitUntil([&] { return result.has_value(); }, 5000) || !onMainThread)
        return std::nullopt;
    return result;
}

QStringList actionsOf(const QList<ChangeRecord>& records)
{
    QStringList actions;
    for (const ChangeRecord& record : records)
        actions.append(record.action + u'@' + QString::number(record.snapshot.revision));
    return actions;
}

}

class AppHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::isolate(); }

    // Newest first, at most `limit` records, each with the entry as that change saved it.
    void readsTheNewestChanges()
    {
        ModelFixture fixture;
        const QString id = addEntries(fixture.direct(), 1).first();
        EntryPatch patch;
        patch.summary = u"改过一次。"_qs;
        fixture.direct().update(id, patch, 1, u"desktop"_qs);
        fixture.direct().recordReview(id, 2, 2, u"desktop"_qs);
        AppModel& model = fixture.start();
        QObject sheet;

        const std::optional<History> all = load(model, id, 200, &sheet);
        QVERIFY(all && all->succeeded());
        QCOMPARE(actionsOf(*all->value), (QStringList{u"review@3"_qs, u"update@2"_qs, u"create@1"_qs}));
        QCOMPARE(all->value->at(1).snapshot.content.summary, u"改过一次。"_qs);
        QCOMPARE(all->value->first().actor, u"desktop"_qs);

        const std::optional<History> newest = load(model, id, 1, &sheet);
        QVERIFY(newest && newest->succeeded());
        QCOMPARE(actionsOf(*newest->value), QStringList{u"review@3"_qs});

        const std::optional<History> none = load(model, u"unknown"_qs, 50, &sheet);
        QVERIFY(none && none->succeeded());
        QVERIFY(none->value->isEmpty());
    }

    // A history that cannot be read arrives as the failure's description, and so does a request made
    // before the library is open.
    void failuresArriveAsText()
    {
        ModelFixture fixture;
        const QString id = addEntries(fixture.direct(), 1).first();
        QObject sheet;
        const std::optional<History> early = load(fixture.model(), id, 10, &sheet);
        QVERIFY(early && !early->succeeded());
        QCOMPARE(early->error, u"词库连接已关闭"_qs);

        AppModel& model = fixture.start();
        TestSupport::OtherConnection(fixture.library().path()).exec(u"UPDATE history SET snapshot='{'"_qs);
        const std::optional<History> broken = load(model, id, 10, &sheet);
        QVERIFY(broken && !broken->succeeded());
        QVERIFY(!broken->error.isEmpty());
        QVERIFY(!model.error());
    }

    // A sheet closed before its history arrives gets nothing.
    void closedSheetGetsNothing()
    {
        ModelFixture fixture;
        const QString id = addEntries(fixture.direct(), 1).first();
        AppModel& model = fixture.start();
        auto sheet = std::make_unique<QObject>();
        bool called = false;
        model.loadHistory(id, 10, sheet.get(), [&](History) { called = true; });
        sheet.reset();
        QObject other;
        QVERIFY(load(model, id, 10, &other));
        idle(200);
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(AppHistoryTest)
#include "tst_app_history.moc"
