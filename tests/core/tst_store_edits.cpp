// Revision-checked edits, trash and restore, review scheduling, revert and the opened-time stamp.
#include "StoreTestTools.h"
#include "TestSupport.h"

#include <QTest>

#include <limits>

using StoreTest::failure;
using TestSupport::draft;

namespace {

// Seconds in a day; the review intervals below are stated in these seconds.
constexpr double day = 86'400;
// The highest value a revision or review count can hold. The tests write it straight into a
// payload to reach the limit.
constexpr qint64 maxCounter = std::numeric_limits<qint64>::max();

// Counts the history rows of one entry through a separate connection, opened for each call.
qint64 historyCount(const TestSupport::TemporaryLibrary& library, const QString& id)
{
    TestSupport::OtherConnection other(library.path());
    return other.scalar(QStringLiteral("SELECT COUNT(*) FROM history WHERE entry_id='%1'").arg(id));
}

}

class StoreEditsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void updateLaysThePatchOver()
    {
        TestSupport::TemporaryLibrary library;
        TestSupport::FakeClock clock;
        auto store = library.open(clock);
        EntryDraft input = draft(QStringLiteral("闭包"));
        input.english = QStringLiteral("closure");
        input.aliases = {QStringLiteral("Closure")};
        const Entry created = store->create(input, QStringLiteral("desktop"));
        store->markOpened(created.id);

        clock.advance(10);
        EntryPatch patch;
        // Setting english to an empty string clears the field, whereas leaving it unset, as with
        // aliases, keeps the old value.
        patch.english = QString();
        patch.summary = QStringLiteral("  记住环境的函数。 ");
        patch.favorite = true;
        patch.kind = EntryKind::Comparison;
        const Entry updated = store->update(created.id, patch, 1, QStringLiteral("mcp"));
        // The update was checked against revision 1 and returns revision 2.
        QCOMPARE(updated.revision, 2);
        QCOMPARE(updated.updatedAt, clock.now());
        QCOMPARE(updated.createdAt, created.createdAt);
        QCOMPARE(updated.content.english, QString());
        // The summary comes back with its surrounding spaces trimmed.
        QCOMPARE(updated.content.summary, QStringLiteral("记住环境的函数。"));
        QCOMPARE(updated.content.aliases, QStringList{QStringLiteral("Closure")});
        QCOMPARE(updated.content.kind, EntryKind::Comparison);
        QVERIFY(updated.favorite);
        QCOMPARE(updated.content.id, std::optional<QString>(created.id));
        QVERIFY(!updated.lastOpenedAt);
        QCOMPARE(store->history(created.id, 1).first().actor, QStringLiteral("mcp"));

        // A patch with nothing in it still makes a revision.
        const Entry again = store->update(created.id, EntryPatch(), 2, QStringLiteral("desktop"));
        QCOMPARE(again.revision, 3);
        QCOMPARE(again.content, updated.content);
        // Three history rows: the create, the first update and the empty update.
        QCOMPARE(historyCount(library, created.id), 3);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("trashFirst");
        // Added to the entry's current revision to get the revision the call claims: -1 makes it
        // stale, +1 makes it ahead, 0 makes it current.
        QTest::addColumn<qint64>("revisionOffset");
        QTest::addColumn<QString>("message");
        const QString conflict = QStringLiteral("词条已在其他窗口或 Agent 中被修改。请刷新后重试，避免覆盖新内容。");
        const QString trashedEdit = QStringLiteral("请先从废纸篓恢复词条，再进行编辑。");
        const QString trashedReview = QStringLiteral("废纸篓中的词条不能复习。");
        QTest::newRow("update stale") << QStringLiteral("update") << false << qint64(-1) << conflict;
        QTest::newRow("update ahead") << QStringLiteral("update") << false << qint64(1) << conflict;
        QTest::newRow("update in trash") << QStringLiteral("update") << true << qint64(0) << trashedEdit;
        QTest::newRow("favourite in trash") << QStringLiteral("favorite") << true << qint64(0) << trashedEdit;
        QTest::newRow("review in trash") << QStringLiteral("review") << true << qint64(0) << trashedReview;
        // Trashed and stale together give the conflict message, so the revision is checked before
        // the trash state.
        QTest::newRow("review in trash, stale: conflict first") << QStringLiteral("review") << true << qint64(-1) << conflict;
        QTest::newRow("trash stale") << QStringLiteral("trash") << false << qint64(-1) << conflict;
        QTest::newRow("restore stale") << QStringLiteral("restore") << true << qint64(-1) << conflict;
        QTest::newRow("revert stale") << QStringLiteral("revert") << false << qint64(-1) << conflict;
        QTest::newRow("invalid patch") << QStringLiteral("blank title") << false << qint64(0) << QStringLiteral("词名不能为空，且不能超过 200 个字符。");
        QTest::newRow("duplicate title") << QStringLiteral("taken title") << false << qint64(0) << QStringLiteral("“Other”已经在词库里了，可以给原词条补充解释。");
        // The test entry's id is set to e1, so listing e1 among its own related ids is refused,
        // even next to a valid id.
        QTest::newRow("relation to itself") << QStringLiteral("self relation") << false << qint64(0) << QStringLiteral("无效的关联词条：e1");
        QTest::newRow("unknown relation") << QStringLiteral("unknown relation") << false << qint64(0) << QStringLiteral("无效的关联词条：ghost");
        QTest::newRow("unknown entry") << QStringLiteral("unknown") << false << qint64(0) << QStringLiteral("找不到词条：nobody");
        // The bad rating is reported even though the entry does not exist, so the rating is
        // checked before the entry is looked up.
        QTest::newRow("bad rating on unknown entry") << QStringLiteral("rating 3") << false << qint64(0) << QStringLiteral("复习评分只能是 0、1、2。");
        QTest::newRow("negative rating") << QStringLiteral("rating -1") << false << qint64(0) << QStringLiteral("复习评分只能是 0、1、2。");
        // A history row that belongs to the other entry is refused as not found.
        QTest::newRow("history row of another entry") << QStringLiteral("foreign history") << false << qint64(0) << QStringLiteral("找不到这个历史版本。");
    }

    void refusals()
    {
        QFETCH(QString, operation);
        QFETCH(bool, trashFirst);
        QFETCH(qint64, revisionOffset);
        QFETCH(QString, message);

        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        EntryDraft input = draft(QStringLiteral("Mine"));
        input.id = QStringLiteral("e1");
        Entry entry = store->create(input, QStringLiteral("desktop"));
        const Entry other = store->create(draft(QStringLiteral("Other")), QStringLiteral("desktop"));
        // Trashing bumps the revision, so the claimed revision is worked out only after this, from
        // the returned entry.
        if (trashFirst)
            entry = store->trash(entry.id, entry.revision, QStringLiteral("desktop"));
        const qint64 expected = entry.revision + revisionOffset;
        // History comes back newest first, so first() is the latest record: the create for e1, or
        // the create for the other entry.
        const qint64 ownHistory = store->history(entry.id, 1).first().id;
        const qint64 otherHistory = store->history(other.id, 1).first().id;

        TestSupport::OtherConnection connection(library.path());
        const QString before = StoreTest::dump(connection.handle());
        const QString actor = QStringLiteral("desktop");
        // Builds a patch with one field set by the given setter and applies it at the claimed
        // revision.
        const auto patchWith = [&](auto set) {
            EntryPatch patch;
            set(patch);
            return store->update(entry.id, patch, expected, actor);
        };
        // The text that failure returns for the call is what gets compared with the row's message.
        const QString result = failure([&] {
            if (operation == u"update")
                patchWith([](EntryPatch& p) { p.summary = QStringLiteral("新"); });
            else if (operation == u"favorite")
                patchWith([](EntryPatch& p) { p.favorite = true; });
            else if (operation == u"blank title")
                patchWith([](EntryPatch& p) { p.title = QStringLiteral(" "); });
            else if (operation == u"taken title")
                patchWith([](EntryPatch& p) { p.title = QStringLiteral("Other"); });
            else if (operation == u"self relation")
                patchWith([&](EntryPatch& p) { p.relatedIDs = QStringList{other.id, QStringLiteral("e1")}; });
            else if (operation == u"unknown relation")
                patchWith([](EntryPatch& p) { p.relatedIDs = QStringList{QStringLiteral("ghost")}; });
            else if (operation == u"review")
                store->recordReview(entry.id, 2, expected, actor);
            else if (operation == u"rating 3")
                store->recordReview(QStringLiteral("nobody"), 3, expected, actor);
            else if (operation == u"rating -1")
                store->recordReview(entry.id, -1, expected, actor);
            else if (operation == u"trash")
                store->trash(entry.id, expected, actor);
            else if (operation == u"restore")
                store->restore(entry.id, expected, actor);
            else if (operation == u"revert")
                store->revert(entry.id, ownHistory, expected, actor);
            else if (operation == u"foreign history")
                store->revert(entry.id, otherHistory, expected, actor);
            else if (operation == u"unknown")
                store->trash(QStringLiteral("nobody"), expected, actor);
        });
        // Each row expects exactly one message, so a call that fails on a different check than the
        // row names fails the test.
        QCOMPARE(result, message);
        QCOMPARE(StoreTest::dump(connection.handle()), before);
    }

    void trashAndRestore()
    {
        TestSupport::TemporaryLibrary library;
        TestSupport::FakeClock clock;
        auto store = library.open(clock);
        const Entry created = store->create(draft(QStringLiteral("A")), QStringLiteral("desktop"));

        clock.advance(5);
        const Entry trashed = store->trash(created.id, 1, QStringLiteral("desktop"));
        QCOMPARE(trashed.deletedAt, std::optional<double>(clock.now()));
        clock.advance(5);
        // Trashing an entry already in the trash is allowed: it stamps the new time and takes the
        // revision to 3.
        const Entry twice = store->trash(created.id, 2, QStringLiteral("desktop"));
        QCOMPARE(twice.deletedAt, std::optional<double>(clock.now()));
        QCOMPARE(twice.revision, 3);

        const Entry restored = store->restore(created.id, 3, QStringLiteral("desktop"));
        QVERIFY(!restored.deletedAt);
        // Trash and restore leave the review schedule as it was at creation.
        QCOMPARE(restored.nextReviewAt, created.nextReviewAt);
        // Restoring a live entry changes only the revision and the update time.
        clock.advance(1);
        // Restoring an entry that is not in the trash is not refused; it still adds a revision and
        // a history record.
        const Entry again = store->restore(created.id, 4, QStringLiteral("desktop"));
        Entry expected = restored;
        expected.revision = 5;
        expected.updatedAt = clock.now();
        // Comparing whole entries shows that nothing besides the revision and the update time
        // moved.
        QVERIFY(again == expected);

        QStringList actions;
        for (const ChangeRecord& record : store->history(created.id, 10))
            actions.prepend(record.action);
        QCOMPARE(actions, (QStringList{QStringLiteral("create"), QStringLiteral("trash"), QStringLiteral("trash"),
                                       QStringLiteral("restore"), QStringLiteral("restore")}));
    }

    void restoreIsRefusedWhenTheTitleWasTaken()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        const Entry old = store->create(draft(QStringLiteral("Apple")), QStringLiteral("desktop"));
        store->trash(old.id, 1, QStringLiteral("desktop"));
        // The trashed entry does not block this title, and the clash the restore meets is
        // case-insensitive.
        store->create(draft(QStringLiteral("apple")), QStringLiteral("desktop"));
        QCOMPARE(failure([&] { store->restore(old.id, 2, QStringLiteral("desktop")); }),
                 QStringLiteral("“Apple”已经在词库里了，可以给原词条补充解释。"));
        QVERIFY(store->entry(old.id).deletedAt);
        // The refused restore leaves the entry in the trash at revision 2.
        QCOMPARE(store->entry(old.id).revision, 2);
    }

    void reviewSchedule_data()
    {
        QTest::addColumn<qint64>("reviewCount");
        QTest::addColumn<qint64>("rating");
        QTest::addColumn<double>("interval");
        QTest::addColumn<int>("mastery");
        // Rating 0 gives 600 seconds and rating 1 gives two days, both dropping mastery from
        // Understood to Learning.
        QTest::newRow("not yet") << qint64(3) << qint64(0) << 600.0 << int(Mastery::Learning);
        QTest::newRow("fuzzy") << qint64(3) << qint64(1) << 2 * day << int(Mastery::Learning);
        // For rating 2 the rows follow 7 days times the count plus one, capped at 60 days. Count 0
        // gives 7, count 1 gives 14, count 7 gives 56, and count 8 would give 63 but is held at
        // 60.
        QTest::newRow("first") << qint64(0) << qint64(2) << 7 * day << int(Mastery::Understood);
        QTest::newRow("second") << qint64(1) << qint64(2) << 14 * day << int(Mastery::Understood);
        QTest::newRow("after 7") << qint64(7) << qint64(2) << 56 * day << int(Mastery::Understood);
        QTest::newRow("after 8: capped") << qint64(8) << qint64(2) << 60 * day << int(Mastery::Understood);
        QTest::newRow("after 100") << qint64(100) << qint64(2) << 60 * day << int(Mastery::Understood);
        // Seven times this count exceeds the largest qint64, and the interval must still come out
        // at the 60-day cap.
        QTest::newRow("count that would overflow") << maxCounter / 7 + 1 << qint64(2) << 60 * day << int(Mastery::Understood);
        // Here the count after the review equals maxCounter, which is still accepted; a count
        // already at maxCounter is refused further down.
        QTest::newRow("count one below the top") << maxCounter - 1 << qint64(2) << 60 * day << int(Mastery::Understood);
    }

    void reviewSchedule()
    {
        QFETCH(qint64, reviewCount);
        QFETCH(qint64, rating);
        QFETCH(double, interval);
        QFETCH(int, mastery);
        TestSupport::TemporaryLibrary library;
        TestSupport::FakeClock clock;
        auto store = library.open(clock);
        Entry entry = store->create(draft(QStringLiteral("A")), QStringLiteral("desktop"));
        // Count and mastery are written straight into the payload through another connection. The
        // store's revision stays 1, which is why the review below claims revision 1.
        entry.reviewCount = reviewCount;
        entry.mastery = Mastery::Understood;
        TestSupport::OtherConnection other(library.path());
        QCOMPARE(StoreTest::writePayload(other.handle(), entry), QString());

        // Advancing the clock keeps the review time apart from the creation time, so the due time
        // is measured from the review.
        clock.advance(30);
        const Entry reviewed = store->recordReview(entry.id, rating, 1, QStringLiteral("desktop"));
        QCOMPARE(reviewed.nextReviewAt, clock.now() + interval);
        QCOMPARE(reviewed.reviewCount, reviewCount + 1);
        QCOMPARE(int(reviewed.mastery), mastery);
        QCOMPARE(reviewed.revision, 2);
        QCOMPARE(store->history(entry.id, 1).first().action, QStringLiteral("review"));
        // The due time is what the list and the statistics compare.
        QCOMPARE(other.text(QStringLiteral("SELECT due_at FROM entries")).toDouble(), clock.now() + interval);
    }

    // Each revision-bumping operation is refused with the revision at its limit, and a review is
    // also refused with only the review count at its limit.
    void countersAtTheirLimitAreRefused_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("revisionAtLimit");
        QTest::addColumn<QString>("message");
        const QString revision = QStringLiteral("词条的版本号已到上限，无法继续修改。");
        QTest::newRow("update") << QStringLiteral("update") << true << revision;
        QTest::newRow("trash") << QStringLiteral("trash") << true << revision;
        QTest::newRow("restore") << QStringLiteral("restore") << true << revision;
        QTest::newRow("review, revision") << QStringLiteral("review") << true << revision;
        QTest::newRow("revert") << QStringLiteral("revert") << true << revision;
        QTest::newRow("review, count") << QStringLiteral("review") << false << QStringLiteral("词条的复习次数已到上限。");
    }

    void countersAtTheirLimitAreRefused()
    {
        QFETCH(QString, operation);
        QFETCH(bool, revisionAtLimit);
        QFETCH(QString, message);
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        Entry entry = store->create(draft(QStringLiteral("A")), QStringLiteral("desktop"));
        const qint64 historyID = store->history(entry.id, 1).first().id;
        if (revisionAtLimit)
            entry.revision = maxCounter;
        else
            entry.reviewCount = maxCounter;
        TestSupport::OtherConnection other(library.path());
        QCOMPARE(StoreTest::writePayload(other.handle(), entry), QString());
        const QString before = StoreTest::dump(other.handle());

        const QString actor = QStringLiteral("desktop");
        // The revision is read after it may have been raised to the limit, so the call claims the
        // current revision and passes the revision check.
        const qint64 revision = entry.revision;
        QCOMPARE(failure([&] {
                     if (operation == u"update")
                         store->update(entry.id, EntryPatch(), revision, actor);
                     else if (operation == u"trash")
                         store->trash(entry.id, revision, actor);
                     else if (operation == u"restore")
                         store->restore(entry.id, revision, actor);
                     else if (operation == u"review")
                         store->recordReview(entry.id, 2, revision, actor);
                     else
                         store->revert(entry.id, historyID, revision, actor);
                 }),
                 message);
        // The refusal leaves the database exactly as it was.
        QCOMPARE(StoreTest::dump(other.handle()), before);
    }

    void revertTakesContentAndFavouriteOnly()
    {
        TestSupport::TemporaryLibrary library;
        TestSupport::FakeClock clock;
        auto store = library.open(clock);
        EntryDraft input = draft(QStringLiteral("A"), QStringLiteral("旧的解释。"));
        const Entry created = store->create(input, QStringLiteral("desktop"));
        const qint64 createdRecord = store->history(created.id, 1).first().id;
        EntryPatch patch;
        patch.summary = QStringLiteral("新的解释。");
        patch.favorite = true;
        store->update(created.id, patch, 1, QStringLiteral("desktop"));
        clock.advance(100);
        // Revisions so far run create 1, update 2; this review makes 3 and the trash makes 4.
        const Entry reviewed = store->recordReview(created.id, 2, 2, QStringLiteral("desktop"));
        const Entry trashed = store->trash(created.id, 3, QStringLiteral("desktop"));

        // Reverting to the creation record is allowed while the entry is in the trash, unlike an
        // edit.
        const Entry reverted = store->revert(created.id, createdRecord, 4, QStringLiteral("desktop"));
        QCOMPARE(reverted.revision, 5);
        QCOMPARE(reverted.summary(), QStringLiteral("旧的解释。"));
        // Content and the favourite flag go back to the creation record.
        QVERIFY(!reverted.favorite);
        // Review state and the trash stamp are kept from the current entry, not taken from the old
        // record.
        QCOMPARE(reverted.mastery, Mastery::Understood);
        QCOMPARE(reverted.reviewCount, 1);
        QCOMPARE(reverted.nextReviewAt, reviewed.nextReviewAt);
        QCOMPARE(reverted.deletedAt, trashed.deletedAt);

        const ChangeRecord newest = store->history(created.id, 1).first();
        QCOMPARE(newest.action, QStringLiteral("revert"));
        // The last of ten records is the oldest, the create. The revert's own record therefore
        // holds the content it went back to.
        QCOMPARE(newest.snapshot.content, store->history(created.id, 10).last().snapshot.content);
    }

    void revertChecksTheSnapshotsRelations()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        const Entry b = store->create(draft(QStringLiteral("B")), QStringLiteral("desktop"));
        EntryDraft input = draft(QStringLiteral("A"));
        input.relatedIDs = {b.id};
        const Entry a = store->create(input, QStringLiteral("desktop"));
        const qint64 record = store->history(a.id, 1).first().id;
        // Another program removes B without cleaning up.
        TestSupport::OtherConnection other(library.path());
        // B's row is removed without touching A's relations or history.
        other.exec(QStringLiteral("DELETE FROM entries WHERE id='%1'").arg(b.id));
        EntryPatch patch;
        patch.relatedIDs = QStringList();
        // Clearing the relations passes even though B is gone, and takes A to revision 2.
        store->update(a.id, patch, 1, QStringLiteral("desktop"));
        // The revert checks the relations in the snapshot it restores, so the missing B fails it.
        QCOMPARE(failure([&] { store->revert(a.id, record, 2, QStringLiteral("desktop")); }),
                 QStringLiteral("无效的关联词条：") + b.id);
    }

    void undecodableSnapshotFailsTheRevert()
    {
        TestSupport::TemporaryLibrary library;
        auto store = library.open();
        const Entry a = store->create(draft(QStringLiteral("A")), QStringLiteral("desktop"));
        const qint64 record = store->history(a.id, 1).first().id;
        TestSupport::OtherConnection other(library.path());
        // The snapshot keeps valid JSON but not a readable entry.
        other.exec(QStringLiteral("UPDATE history SET snapshot='{\"id\":1}'"));
        QVERIFY(failure([&] { store->revert(a.id, record, 1, QStringLiteral("desktop")); }).startsWith(QStringLiteral("数据无法读取")));
        // The failed revert leaves the revision at 1.
        QCOMPARE(store->entry(a.id).revision, 1);
    }

    void markOpenedStampsTheColumnOnly()
    {
        TestSupport::TemporaryLibrary library;
        TestSupport::FakeClock clock;
        auto store = library.open(clock);
        const Entry a = store->create(draft(QStringLiteral("A")), QStringLiteral("desktop"));
        // A trashed entry can still be marked opened.
        store->trash(a.id, 1, QStringLiteral("desktop"));
        TestSupport::OtherConnection other(library.path());
        const QString payload = other.text(QStringLiteral("SELECT payload FROM entries"));

        clock.advance(42);
        store->markOpened(a.id);
        // An unknown id neither fails nor changes anything, since the checks below still find one
        // row with two history records.
        store->markOpened(QStringLiteral("nobody"));
        QCOMPARE(other.text(QStringLiteral("SELECT opened_at FROM entries")).toDouble(), clock.now());
        // The stamp goes only to the opened_at column. Payload, revision and history are
        // untouched, and the entry the store returns still has no lastOpenedAt.
        QCOMPARE(other.text(QStringLiteral("SELECT payload FROM entries")), payload);
        QCOMPARE(other.scalar(QStringLiteral("SELECT revision FROM entries")), 2);
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM history")), 2);
        QVERIFY(!store->entry(a.id).lastOpenedAt);
    }
};

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(StoreEditsTest)
#include "tst_store_edits.moc"
