// Revision-checked changes of one existing entry, review scheduling, and the opened-time stamp.
#include "core/store/DictionaryStore.h"

#include "core/model/LibraryError.h"

#include <algorithm>
#include <limits>

namespace {

// The revision and review counts are compared with this before each increment, so adding 1 never
// leaves the qint64 range.
constexpr qint64 maxCounter = std::numeric_limits<qint64>::max();
// Seconds in a day; every interval below is in seconds.
constexpr double day = 86'400;

// Seconds until the next review. Computed in floating point: a count written by another program may
// be anywhere in the 64-bit range, and from 8 counted reviews on the cap of 60 days applies anyway.
double reviewInterval(qint64 rating, qint64 reviewCount)
{
    // Rating 0 gives ten minutes and rating 1 gives two days. Any other rating gives (count + 1) ×
    // 7 days, capped at 60. For example, a count of 3 gives 28 days, and a count of 8 gives 63,
    // which is capped to 60.
    switch (rating) {
    case 0:
        return 600;
    case 1:
        return 2 * day;
    default:
        return std::min((double(reviewCount) + 1.0) * 7.0, 60.0) * day;
    }
}

}

Entry DictionaryStore::changeEntry(const QString& id, qint64 expectedRevision, const QString& action,
                                   const QString& actor, const std::function<void(Entry&)>& ownStep)
{
    // The read, the revision check, the step and the save share one write transaction. Any throw,
    // from the step or from a check, leaves the entry unchanged.
    return withWriteTransaction([&] {
        Entry changed = entry(id);
        if (changed.revision != expectedRevision)
            throw LibraryError::conflict();
        ownStep(changed);
        changed.content = changed.content.validated();
        // The id is set back after validation, so a step cannot move the content to another id.
        changed.content.id = changed.id;
        // Trashed entries skip the title check because validateTitle only counts live entries. A
        // restore therefore fails here if another live entry now holds the title.
        if (!changed.deletedAt)
            validateTitle(changed.content.title, id);
        validateRelations(changed.content.relatedIDs, id);
        // This check comes after the step and the validations, but before anything is written.
        if (expectedRevision == maxCounter)
            throw LibraryError::invalid(QStringLiteral("词条的版本号已到上限，无法继续修改。"));
        changed.revision = expectedRevision + 1;
        changed.updatedAt = now();
        save(changed, action, actor);
        return changed;
    });
}

Entry DictionaryStore::update(const QString& id, const EntryPatch& patch, qint64 expectedRevision, const QString& actor)
{
    return changeEntry(id, expectedRevision, QStringLiteral("update"), actor, [&patch](Entry& entry) {
        // The entry is checked before the patch is applied, so a patch cannot also clear
        // deletedAt.
        if (entry.deletedAt)
            throw LibraryError::invalid(QStringLiteral("请先从废纸篓恢复词条，再进行编辑。"));
        entry = patch.applying(entry);
    });
}

Entry DictionaryStore::trash(const QString& id, qint64 expectedRevision, const QString& actor)
{
    return changeEntry(id, expectedRevision, QStringLiteral("trash"), actor,
                       [this](Entry& entry) { entry.deletedAt = now(); });
}

Entry DictionaryStore::restore(const QString& id, qint64 expectedRevision, const QString& actor)
{
    return changeEntry(id, expectedRevision, QStringLiteral("restore"), actor,
                       [](Entry& entry) { entry.deletedAt.reset(); });
}

Entry DictionaryStore::recordReview(const QString& id, qint64 rating, qint64 expectedRevision, const QString& actor)
{
    if (rating < 0 || rating > 2)
        throw LibraryError::invalid(QStringLiteral("复习评分只能是 0、1、2。"));
    return changeEntry(id, expectedRevision, QStringLiteral("review"), actor, [this, rating](Entry& entry) {
        if (entry.deletedAt)
            throw LibraryError::invalid(QStringLiteral("废纸篓中的词条不能复习。"));
        if (entry.reviewCount == maxCounter)
            throw LibraryError::invalid(QStringLiteral("词条的复习次数已到上限。"));
        // The interval is computed from the count before the increment. With count 0 and rating 2,
        // the next review is in 7 days and the count becomes 1.
        const double interval = reviewInterval(rating, entry.reviewCount);
        entry.reviewCount += 1;
        entry.mastery = rating == 2 ? Mastery::Understood : Mastery::Learning;
        entry.nextReviewAt = now() + interval;
    });
}

Entry DictionaryStore::revert(const QString& id, qint64 historyID, qint64 expectedRevision, const QString& actor)
{
    return changeEntry(id, expectedRevision, QStringLiteral("revert"), actor, [&](Entry& entry) {
        // Filtering on entry_id as well as on the history id means the snapshot of another entry
        // is reported as not found.
        const QList<SQLRow> rows = m_db->rows("SELECT snapshot FROM history WHERE id=? AND entry_id=?",
                                              {SQLValue::integer(historyID), SQLValue::text(id)});
        const std::optional<QByteArray> snapshotText = rows.isEmpty() ? std::nullopt : rows.first().bytes("snapshot");
        if (!snapshotText)
            throw LibraryError::invalid(QStringLiteral("找不到这个历史版本。"));
        const Entry snapshot = Entry::fromJsonText(*snapshotText);
        // Only content and favorite come back. Revision, review state and trash state stay as they
        // are, and the restored content must still pass the title and relation checks.
        entry.content = snapshot.content;
        entry.favorite = snapshot.favorite;
    });
}

void DictionaryStore::markOpened(const QString& id)
{
    std::lock_guard guard(m_lock);
    requireOpenedFile();
    // The scope guard runs afterChange even when the update throws. This path writes no revision,
    // history or full-text row, and an unknown id updates nothing.
    const auto afterwards = qScopeGuard([this] { afterChange(); });
    m_db->execute("UPDATE entries SET opened_at=? WHERE id=?", {SQLValue::real(now()), SQLValue::text(id)});
}
