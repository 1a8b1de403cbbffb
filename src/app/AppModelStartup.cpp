// Start-up, refresh and the polling that follows commits of other processes.
#include "app/AppModel.h"
#include "app/AppModelParts.h"

namespace {

struct Metadata {
    LibraryStats stats;
    QList<ReadingCollection> collections;
};

}

void AppModel::bootstrap(std::function<void()> done)
{
    if (m_bootstrapped) {
        finish(done);
        return;
    }
    m_bootstrapped = true;
    openLibrary({}, std::move(done));
}

void AppModel::openLibrary(std::shared_ptr<DictionaryStore> previous, std::function<void()> done)
{
    std::function<std::shared_ptr<DictionaryStore>()> open = m_environment.openStore;
    // The previous store is closed before the file now at its path is opened: two connections of one
    // process on the same journal files would release each other's locks.
    auto reopen = [open = std::move(open), previous = std::move(previous)] {
        if (previous)
            previous->close();
        return open();
    };
    m_opening = true;
    background<std::shared_ptr<DictionaryStore>>(this, std::move(reopen), [this, done](Outcome<std::shared_ptr<DictionaryStore>> opened) {
        m_opening = false;
        if (!opened.succeeded()) {
            failStartup(opened.error, done);
            return;
        }
        m_store = *opened.value;
        m_reopening = false;
        const std::shared_ptr<DictionaryStore> store = m_store;
        background<qint64>(this, [store] { return store->dataVersion(); }, [this, done, store](Outcome<qint64> version) {
            if (!version.succeeded()) {
                failStartup(version.error, done);
                return;
            }
            m_version = *version.value;
            refreshMetadata([this, done, store] {
                background<QString>(this, [store] { return store->libraryIdentifier(); }, [this, done](Outcome<QString> id) {
                    if (!id.succeeded()) {
                        failStartup(id.error, done);
                        return;
                    }
                    finishStartup(*id.value, done);
                });
            });
        });
    });
}

void AppModel::failStartup(const QString& message, const std::function<void()>& done)
{
    {
        Batch batch(this);
        assign(m_error, std::optional<QString>(message), &AppModel::errorChanged);
        assign(m_isLoading, false, &AppModel::isLoadingChanged);
    }
    finish(done);
}

void AppModel::finishStartup(const QString& libraryID, const std::function<void()>& done)
{
    Batch batch(this);
    if (m_environment.settings) {
        m_readingPreferences = std::make_unique<ReadingWorkspacePreferences>(m_environment.settings, libraryID);
        m_readingState = m_readingPreferences->load();
    }
    setCollectionOrder(m_readingState.collectionOrder);

    LibrarySection restored = LibrarySection::fromStorageKey(m_readingState.section);
    if (restored.isCollection()) {
        const bool exists = std::any_of(m_collections.cbegin(), m_collections.cend(),
                                        [&](const ReadingCollection& c) { return c.id == restored.collectionID(); });
        if (!exists)
            restored = LibrarySection::all();
    }
    setSection(restored);
    m_readingState.section = m_section.storageKey();
    saveReadingState();
    updateVisibleCollections();
    assign(m_ready, true, &AppModel::readyChanged);
    reloadSection([this, done] {
        warmUpSearch();
        finish(done);
    });
}

void AppModel::warmUpSearch()
{
    // Once the first page is on show, what the first short search would pay for (the first touch of
    // every body) is paid in the background, a piece at a time, giving way to every other store call.
    const std::shared_ptr<DictionaryStore> store = m_store;
    const std::shared_ptr<std::atomic<bool>> closing = m_closing;
    if (!store)
        return;
    background<bool>(
        this,
        [store, closing] {
            store->warmUpBodyScans([closing] { return closing->load(); });
            return true;
        },
        // Only speed depends on it: a failure is no concern of the user's.
        [](Outcome<bool>) {});
}

void AppModel::refreshMetadata(std::function<void()> done)
{
    if (!m_store) {
        finish(done);
        return;
    }
    const std::shared_ptr<DictionaryStore> store = m_store;
    background<Metadata>(
        this,
        // One state of the library for both, so that the counters and the collections agree.
        [store] { return store->readSnapshot([&] { return Metadata{store->stats(), store->collections(false)}; }); },
        [this, done](Outcome<Metadata> metadata) {
            {
                Batch batch(this);
                if (metadata.succeeded()) {
                    assign(m_stats, metadata.value->stats, &AppModel::statsChanged);
                    assign(m_collections, metadata.value->collections, &AppModel::collectionsChanged);
                    updateVisibleCollections();
                } else {
                    assign(m_error, std::optional<QString>(metadata.error), &AppModel::errorChanged);
                }
            }
            finish(done);
        });
}

void AppModel::refreshLibrary(std::function<void()> done)
{
    if (m_opening) {
        finish(done);
        return;
    }
    if ((m_store && (!m_store->pathNamesOpenedFile() || !m_store->isOpen())) || (!m_store && m_reopening)) {
        // The file was replaced, moved or deleted: open whatever is at the path now, as start-up does,
        // also when the file that was moved away has come back (the store let go of it meanwhile).
        // Unsaved note drafts stay in memory.
        m_reopening = true;
        std::shared_ptr<DictionaryStore> previous = std::exchange(m_store, nullptr);
        ++m_generation;
        openLibrary(std::move(previous), std::move(done));
        return;
    }
    refreshMetadata([this, done] {
        ++m_generation;
        reloadKeepingSelection(done);
    });
}

void AppModel::pollForExternalChanges()
{
    // A new loop replaces the previous one; a pass of the old loop still running ends without
    // scheduling another.
    m_polling = true;
    schedulePoll(++m_pollLoop);
}

void AppModel::stopPolling()
{
    m_polling = false;
    m_pollTimer.stop();
    ++m_pollLoop;
}

void AppModel::schedulePoll(quint64 loop)
{
    if (!m_polling || loop != m_pollLoop)
        return;
    m_pollTimer.disconnect(this);
    connect(&m_pollTimer, &QTimer::timeout, this, [this, loop] { pollOnce(loop); });
    m_pollTimer.start();
}

void AppModel::pollOnce(quint64 loop)
{
    if (!m_polling || loop != m_pollLoop)
        return;
    if (!m_store) {
        schedulePoll(loop);
        return;
    }
    const std::shared_ptr<DictionaryStore> store = m_store;
    // The file's identity is looked at whether or not the application is active: while this process
    // holds the journal files beside the path, a program that opens the file now there shares them. A
    // store is only ever closed for a swap, also when the file has come back since.
    if (!store->pathNamesOpenedFile() || !store->isOpen()) {
        // Said once for the store; every change is refused until "刷新词库" opens the file now there.
        if (m_fileGoneReported.lock() != store) {
            m_fileGoneReported = store;
            setError(DictionaryStore::fileGone().description());
            // Let go of the journal files at once, after giving what this store committed to its own
            // file.
            background<bool>(
                this,
                [store] {
                    store->close();
                    return true;
                },
                [](const Outcome<bool>&) {});
        }
        schedulePoll(loop);
        return;
    }
    // A log a reader kept from being emptied is tried again on every pass, active or not, so that no
    // page of this file waits there for a swap for longer than one pass.
    const bool settleLog = !store->logIsEmpty();
    if (!m_environment.isApplicationActive()) {
        if (settleLog) {
            background<bool>(
                this,
                [store] {
                    store->emptyLog();
                    return true;
                },
                [this, loop](const Outcome<bool>&) { schedulePoll(loop); });
        } else {
            schedulePoll(loop);
        }
        return;
    }
    background<qint64>(
        this,
        [store, settleLog] {
            if (settleLog)
                store->emptyLog();
            return store->dataVersion();
        },
        [this, loop, store](Outcome<qint64> version) {
            if (!version.succeeded()) {
                // A swap found by the pass's own read is said once, as one found before it.
                const bool gone = version.error == DictionaryStore::fileGone().description();
                if (!gone || m_fileGoneReported.lock() != store) {
                    if (gone)
                        m_fileGoneReported = store;
                    setError(version.error);
                }
                schedulePoll(loop);
                return;
            }
            if (*version.value == m_version) {
                schedulePoll(loop);
                return;
            }
            m_version = *version.value;
            refreshMetadata([this, loop] {
                ++m_generation;
                reloadKeepingSelection([this, loop] { schedulePoll(loop); });
            });
        });
}
