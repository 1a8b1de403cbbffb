// The list: the observers of section, search and filter, the debounced reload, and page loading.
#include "app/AppModel.h"
#include "app/AppModelParts.h"

namespace {

struct LoadedPage {
    QList<EntrySummary> rows;
    qint64 total = 0;
    bool anchorMatches = false;
    qint64 offset = 0;
};

}

// What the list showed before a load put its first rows on show ahead of their count: a count that
// fails then takes the list back to it, as any failed load leaves the list.
struct AppModel::ShownBefore {
    QList<EntrySummary> entries;
    qint64 pageOffset = 0;
    std::optional<QString> selectedID;
    // `AppModel::m_selections` once the rows had chosen their selection.
    quint64 selectionsAfterRows = 0;
};

void AppModel::setSection(const LibrarySection& section)
{
    Batch batch(this);
    const LibrarySection previous = m_section;
    m_section = section;
    if (section == previous)
        return;
    announce(&AppModel::sectionChanged);

    if (section.kind() == LibrarySection::Kind::Review || section.kind() == LibrarySection::Kind::Trash)
        assign(m_isReadingMode, false, &AppModel::isReadingModeChanged);
    // A detail load still running belongs to the old section.
    ++m_detailGeneration;
    clearSelection();
    setSearch(QString());
    setMasteryFilter(std::nullopt);
    assign(m_reviewedThisSession, qint64(0), &AppModel::reviewedThisSessionChanged);
    if (m_ready) {
        m_readingState.section = section.storageKey();
        saveReadingState();
    }
    scheduleSearch();
}

void AppModel::setSearch(const QString& search)
{
    Batch batch(this);
    if (search == m_search)
        return;
    m_search = search;
    announce(&AppModel::searchChanged);
    scheduleSearch();
}

void AppModel::setMasteryFilter(std::optional<Mastery> filter)
{
    Batch batch(this);
    if (filter == m_masteryFilter)
        return;
    m_masteryFilter = filter;
    announce(&AppModel::masteryFilterChanged);
    scheduleSearch();
}

void AppModel::clearFilters()
{
    Batch batch(this);
    setSearch(QString());
    setMasteryFilter(std::nullopt);
}

void AppModel::scheduleSearch()
{
    if (!m_ready)
        return;
    m_listTimer.stop();
    // The reload keeps the generation taken now: any load started meanwhile makes it stale.
    m_listToken = ++m_generation;
    m_listTimer.start();
}

LibraryQuery AppModel::query() const
{
    LibraryQuery query = LibraryQuery::withText(m_search, pageSize);
    query.mastery = m_masteryFilter;
    switch (m_section.kind()) {
    case LibrarySection::Kind::Recent:
        query.recentOnly = true;
        break;
    case LibrarySection::Kind::Favorites:
        query.favoritesOnly = true;
        break;
    case LibrarySection::Kind::Review:
        query.dueOnly = true;
        break;
    case LibrarySection::Kind::Trash:
        query.trashOnly = true;
        break;
    case LibrarySection::Kind::Collection:
        query.collectionID = m_section.collectionID();
        break;
    case LibrarySection::Kind::All:
        break;
    }
    return query;
}

void AppModel::reloadSection(std::function<void()> done)
{
    loadPage(false, std::nullopt, false, std::nullopt, std::move(done));
}

void AppModel::reloadKeepingSelection(std::function<void()> done)
{
    loadPage(false, std::nullopt, true, std::nullopt, std::move(done));
}

void AppModel::loadFrom(qint64 offset, std::function<void()> done)
{
    loadPage(false, std::nullopt, false, offset, std::move(done));
}

void AppModel::loadMore(std::function<void()> done)
{
    loadPage(true, std::nullopt, false, std::nullopt, std::move(done));
}

void AppModel::loadPage(bool append, std::optional<qint64> token, bool preserveSelection, std::optional<qint64> offset,
                        std::function<void()> done)
{
    if (!m_store || (append && m_isLoading) || (token && *token != m_generation)) {
        finish(done);
        return;
    }
    const qint64 loadGeneration = m_generation;
    const quint64 selectionsAtStart = m_selections;

    std::optional<QString> remembered;
    if (m_search.isEmpty() && !m_masteryFilter) {
        const auto found = m_readingState.selectedEntries.constFind(m_section.storageKey());
        if (found != m_readingState.selectedEntries.constEnd())
            remembered = *found;
    }
    std::optional<QString> anchor;
    if (!append)
        anchor = preserveSelection ? m_selectedID : (offset ? std::nullopt : remembered);

    LibraryQuery pageQuery = query();
    pageQuery.offset = offset ? *offset : (append ? m_pageOffset + m_entries.size() : 0);
    if (!append)
        pageQuery.anchorEntryID = anchor;
    const qint64 restoreCount = preserveSelection ? m_entries.size() : 0;

    {
        Batch batch(this);
        assign(m_isLoading, true, &AppModel::isLoadingChanged);
    }

    // Without an anchor and without rows to restore, the rows are shown as soon as they are read and the
    // count when it is known (a search counts every match; its first page needs only the first ones).
    const bool rowsFirst = !append && !anchor && restoreCount == 0;
    // Main thread only: set once this load's rows are on show.
    const auto shownBefore = std::make_shared<std::optional<ShownBefore>>();

    const std::shared_ptr<DictionaryStore> store = m_store;
    background<LoadedPage, PageRows>(
        this,
        [store, pageQuery, append, restoreCount, anchor, rowsFirst](const std::function<void(PageRows)>& report) {
            // The page, the rows that restore the loaded window and the anchor check read one state.
            return store->readSnapshot([&] {
                const EntryPage page = rowsFirst ? store->list(pageQuery, report) : store->list(pageQuery);
                LoadedPage loaded{page.entries, page.total, false, page.offset};
                if (!append) {
                    const qint64 target = std::min(page.total - page.offset, restoreCount);
                    while (loaded.rows.size() < target) {
                        LibraryQuery more = pageQuery;
                        more.anchorEntryID.reset();
                        more.offset = page.offset + loaded.rows.size();
                        const EntryPage next = store->list(more);
                        if (next.entries.isEmpty())
                            break;
                        loaded.rows.append(next.entries);
                    }
                    if (anchor) {
                        LibraryQuery check = pageQuery;
                        check.entryID = anchor;
                        check.limit = 1;
                        check.offset = 0;
                        loaded.anchorMatches = store->list(check).total > 0;
                    }
                }
                return loaded;
            });
        },
        [this, loadGeneration, selectionsAtStart, shownBefore](PageRows rows) {
            if (m_generation != loadGeneration)
                return;
            *shownBefore = ShownBefore{m_entries, m_pageOffset, m_selectedID};
            Batch batch(this);
            assign(m_entries, rows.entries, &AppModel::entriesChanged);
            assign(m_pageOffset, rows.offset, &AppModel::pageOffsetChanged);
            // The count line keeps saying that the list is being read; the previous total is not shown.
            setAwaitingCount(true, rows.more);
            selectAfterLoad(std::nullopt, false, selectionsAtStart);
            (*shownBefore)->selectionsAfterRows = m_selections;
        },
        [this, done, loadGeneration, selectionsAtStart, append, anchor, shownBefore](Outcome<LoadedPage> outcome) {
            if (m_generation != loadGeneration) {
                // A newer load owns `isLoading` and the list.
                finish(done);
                return;
            }
            {
                Batch batch(this);
                setAwaitingCount(false, false);
                if (!outcome.succeeded()) {
                    // Rows shown without their count would stand beside the previous total.
                    if (*shownBefore)
                        restoreList(**shownBefore);
                    assign(m_error, std::optional<QString>(outcome.error), &AppModel::errorChanged);
                    assign(m_isLoading, false, &AppModel::isLoadingChanged);
                } else {
                    const LoadedPage& page = *outcome.value;
                    if (append) {
                        assign(m_entries, m_entries + page.rows, &AppModel::entriesChanged);
                    } else {
                        assign(m_entries, page.rows, &AppModel::entriesChanged);
                        assign(m_pageOffset, page.offset, &AppModel::pageOffsetChanged);
                    }
                    assign(m_total, page.total, &AppModel::totalChanged);
                    assign(m_isLoading, false, &AppModel::isLoadingChanged);
                    // Rows shown before their count have had their selection already.
                    if (!append && !*shownBefore)
                        selectAfterLoad(anchor, page.anchorMatches, selectionsAtStart);
                }
            }
            finish(done);
        });
}

void AppModel::selectAfterLoad(const std::optional<QString>& anchor, bool anchorMatches, quint64 selectionsAtStart)
{
    // A selection made while the page was read is newer than the anchor: it stays when its entry is among
    // the rows (its detail was read after the page was asked for).
    if (m_selections != selectionsAtStart && m_selectedID && isLoaded(*m_selectedID))
        return;
    if (anchor && (anchorMatches || isLoaded(*anchor)))
        select(*anchor);
    else if (!m_entries.isEmpty())
        select(m_entries.first().id);
    else
        clearSelection();
}

void AppModel::restoreList(const ShownBefore& before)
{
    assign(m_entries, before.entries, &AppModel::entriesChanged);
    assign(m_pageOffset, before.pageOffset, &AppModel::pageOffsetChanged);
    // A selection made since the rows were shown is the user's and stays.
    if (m_selections != before.selectionsAfterRows || m_selectedID == before.selectedID)
        return;
    if (before.selectedID)
        select(*before.selectedID);
    else
        clearSelection();
}

void AppModel::setAwaitingCount(bool awaiting, bool moreAfterRows)
{
    const bool hadMore = hasMore();
    m_awaitingCount = awaiting;
    m_moreAfterRows = moreAfterRows;
    // `hasMore` follows `total`, and is announced with it.
    if (hasMore() != hadMore)
        announce(&AppModel::totalChanged);
}

bool AppModel::isLoaded(const QString& id) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const EntrySummary& row) { return row.id == id; });
}

void AppModel::loadPreviousPage()
{
    if (m_isLoading || m_pageOffset < 1)
        return;
    loadFrom(std::max<qint64>(0, m_pageOffset - pageSize));
}

void AppModel::setCollectionSearch(const QString& text)
{
    {
        Batch batch(this);
        assign(m_collectionSearch, text, &AppModel::collectionSearchChanged);
    }
    scheduleCollectionSearch();
}

void AppModel::scheduleCollectionSearch()
{
    m_collectionSearchTimer.start();
}

void AppModel::setCollectionOrder(CollectionOrder order)
{
    Batch batch(this);
    assign(m_collectionOrder, order, &AppModel::collectionOrderChanged);
    m_readingState.collectionOrder = order;
    saveReadingState();
    updateVisibleCollections();
}

void AppModel::updateVisibleCollections()
{
    assign(m_visibleCollections, m_readingState.collections(m_collections, m_collectionSearch, m_collectionOrder),
           &AppModel::visibleCollectionsChanged);
}
