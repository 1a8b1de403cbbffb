// Moving through entries: previous and next across page boundaries, related entries, reading mode.
#include "app/AppModel.h"
#include "app/AppModelParts.h"

#include "core/support/TextRules.h"

// Collection order governs only while the trimmed search is empty, no mastery filter is set and a
// collection is active; otherwise moves follow the loaded page rows.
bool AppModel::isCollectionNavigation() const
{
    return TextRules::trimmed(m_search).isEmpty() && !m_masteryFilter && activeCollection().has_value();
}

QStringList AppModel::navigationIDs() const
{
    // The collection's full ID list, which may name entries not yet loaded as rows.
    if (isCollectionNavigation())
        return activeCollection()->entryIDs;
    QStringList ids;
    ids.reserve(m_entries.size());
    for (const EntrySummary& row : m_entries)
        ids.append(row.id);
    return ids;
}

std::optional<qsizetype> AppModel::navigationIndex() const
{
    if (!m_selectedID)
        return std::nullopt;
    // Rebuilt from the current list on every call; a selection missing from that list gives no
    // index, which disables both moves.
    const qsizetype index = navigationIDs().indexOf(*m_selectedID);
    return index < 0 ? std::nullopt : std::optional<qsizetype>(index);
}

std::optional<qsizetype> AppModel::currentPosition() const
{
    if (!m_selectedID)
        return std::nullopt;
    const std::optional<ReadingCollection> collection = activeCollection();
    if (!collection)
        return std::nullopt;
    // Unlike navigationIndex, this uses the active collection even while a search or filter
    // decides navigation.
    const qsizetype index = collection->entryIDs.indexOf(*m_selectedID);
    return index < 0 ? std::nullopt : std::optional<qsizetype>(index);
}

bool AppModel::canSelectPrevious() const
{
    if (m_isLoading)
        return false;
    const std::optional<qsizetype> index = navigationIndex();
    if (!index)
        return false;
    if (*index > 0)
        return true;
    // At the first row, going back means loading an earlier page, possible only in page mode and
    // when the page does not start at zero.
    return !isCollectionNavigation() && m_pageOffset > 0;
}

bool AppModel::canSelectNext() const
{
    if (m_isLoading)
        return false;
    const std::optional<qsizetype> index = navigationIndex();
    if (!index)
        return false;
    if (*index + 1 < navigationIDs().size())
        return true;
    // At the last row, going on means loading another page, possible only in page mode.
    return !isCollectionNavigation() && hasMore();
}

bool AppModel::canToggleReadingMode() const
{
    if (m_isReadingMode)
        return true;
    // Leaving reading mode is always allowed; entering needs a selected entry that is not deleted,
    // outside the Review section.
    return m_selectedEntry && !m_selectedEntry->deletedAt && m_section.kind() != LibrarySection::Kind::Review;
}

void AppModel::selectNext()
{
    if (!canSelectNext())
        return;
    const std::optional<qsizetype> index = navigationIndex();
    if (!index)
        return;
    const QStringList ids = navigationIDs();
    if (*index + 1 < ids.size()) {
        const QString next = ids.at(*index + 1);
        select(next);
        // In collection mode the next ID may have no loaded row yet; it is selected at once and
        // another page is requested.
        if (!isLoaded(next) && hasMore())
            loadMore();
        return;
    }
    // The captured generation and selection make the callback do nothing if the list was reloaded
    // or another entry was selected while the page loaded.
    const qint64 generation = m_generation;
    const std::optional<QString> selected = m_selectedID;
    const qsizetype nextIndex = *index + 1;
    loadMore([this, generation, selected, nextIndex] {
        if (m_generation != generation || m_selectedID != selected)
            return;
        const QStringList ids = navigationIDs();
        if (nextIndex < ids.size())
            select(ids.at(nextIndex));
    });
}

void AppModel::selectPrevious()
{
    if (!canSelectPrevious())
        return;
    const std::optional<qsizetype> index = navigationIndex();
    if (!index)
        return;
    if (*index >= 1) {
        const QString previous = navigationIDs().at(*index - 1);
        select(previous);
        if (!isLoaded(previous))
            reloadKeepingSelection();
        return;
    }
    if (m_pageOffset <= 0)
        return;
    const qint64 generation = m_generation;
    // Steps the window back one page, clamped at zero: an offset of 100 with a page size of 50
    // loads from 50.
    loadFrom(std::max<qint64>(0, m_pageOffset - pageSize), [this, generation] {
        if (m_generation == generation && !m_entries.isEmpty())
            select(m_entries.last().id);
    });
}

void AppModel::navigateToRelated(const QString& id)
{
    const std::optional<ReadingCollection> collection = activeCollection();
    if ((collection && collection->entryIDs.contains(id)) || isLoaded(id)) {
        select(id);
        return;
    }
    // The entry is neither in the collection nor loaded, so the list switches to All; bumping the
    // generation makes callbacks of earlier list loads ignore their results.
    setSection(LibrarySection::all());
    m_listTimer.stop();
    ++m_generation;
    reloadSection([this, id] { select(id); });
}

void AppModel::searchEntries()
{
    setReadingMode(false);
    // Queued so the focus request is handled after the reading mode change; the counter changes on
    // every request, even a repeated one.
    QMetaObject::invokeMethod(
        this,
        [this] {
            Batch batch(this);
            ++m_focusSearch;
            announce(&AppModel::focusSearchChanged);
        },
        Qt::QueuedConnection);
}
