#pragma once

#include "app/BackgroundRunner.h"
#include "app/LibrarySection.h"
#include "app/NoteDrafts.h"
#include "core/model/ChangeRecord.h"
#include "core/model/Entry.h"
#include "core/model/EntrySummary.h"
#include "core/model/ImportBatch.h"
#include "core/model/LibraryArchive.h"
#include "core/model/LibraryQuery.h"
#include "core/model/LibraryStats.h"
#include "core/model/ReadingCollection.h"
#include "core/store/DictionaryStore.h"
#include "core/support/Clock.h"
#include "core/workspace/ReadingWorkspacePreferences.h"
#include "core/workspace/ReadingWorkspaceState.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

// The application's one observable state object: it opens the library in the background, restores the
// reading workspace, loads pages of 60 entries with debounced search, keeps the selection and its
// related entries, runs every change and import off the main thread one at a time, follows commits
// made by other processes, and reports toasts and errors.
//
// Lives on the main thread; every field is read and written there. Store calls run on the model's
// background runner. Each property has a change signal; `changed()` follows every batch of changes so
// that views can recompute the derived values. Signals are sent only after a step has finished all its
// changes, so a view reacting to one never sees the model halfway through a step.
//
// Asynchronous operations take an optional completion, called on the main thread when they are done.
class AppModel : public QObject {
    Q_OBJECT

public:
    // What the model needs from outside, so tests can replace it.
    struct Environment {
        // Opens the library; runs on a worker thread.
        std::function<std::shared_ptr<DictionaryStore>()> openStore;
        // Where the reading-workspace records live; not owned, must outlive the model. When absent, the
        // application's standard settings.
        QSettings* settings = nullptr;
        // Whether the application is the active application (polling reads nothing otherwise).
        std::function<bool()> isApplicationActive;
        Clock clock;
        int searchDebounceMs = 160;
        int collectionSearchDebounceMs = 160;
        int toastMs = 3000;
        int pollIntervalMs = 2000;
    };

    // Long work that the window shows while it runs, where the user started it.
    enum class Work { EmptyingTrash, Importing, Exporting };

    static constexpr qint64 pageSize = 60;
    static constexpr int relatedLimit = 30;

    // The default environment opens the library at `DictionaryStore::defaultPath()` with seeding on.
    explicit AppModel(Environment environment, QObject* parent = nullptr);
    ~AppModel() override;

    // Observable state.
    const LibrarySection& section() const { return m_section; }
    void setSection(const LibrarySection& section);
    const QString& search() const { return m_search; }
    void setSearch(const QString& search);
    std::optional<Mastery> masteryFilter() const { return m_masteryFilter; }
    void setMasteryFilter(std::optional<Mastery> filter);
    // Clears the search text and the mastery filter in one step.
    void clearFilters();
    const QList<EntrySummary>& entries() const { return m_entries; }
    qint64 total() const { return m_total; }
    qint64 pageOffset() const { return m_pageOffset; }
    bool isLoading() const { return m_isLoading; }
    bool ready() const { return m_ready; }
    const std::optional<QString>& selectedID() const { return m_selectedID; }
    const std::optional<Entry>& selectedEntry() const { return m_selectedEntry; }
    const QList<Entry>& relatedEntries() const { return m_relatedEntries; }
    const QList<ReadingCollection>& collections() const { return m_collections; }
    const QList<ReadingCollection>& visibleCollections() const { return m_visibleCollections; }
    const QString& collectionSearch() const { return m_collectionSearch; }
    void setCollectionSearch(const QString& text);
    CollectionOrder collectionOrder() const { return m_collectionOrder; }
    void setCollectionOrder(CollectionOrder order);
    const LibraryStats& stats() const { return m_stats; }
    bool isSaving() const { return m_isSaving; }
    bool isWorking(Work work) const { return m_working[static_cast<size_t>(work)] > 0; }
    // Marks `work` as running until the matching `endWork()`. Emptying the trash and the imports mark
    // themselves; the export, which runs outside the one-change-at-a-time gate, is marked by its caller.
    void beginWork(Work work);
    void endWork(Work work);
    const std::optional<QString>& error() const { return m_error; }
    void setError(const std::optional<QString>& error);
    const std::optional<QString>& toast() const { return m_toast; }
    qint64 reviewedThisSession() const { return m_reviewedThisSession; }
    bool editorPresented() const { return m_editorPresented; }
    void setEditorPresented(bool presented);
    const std::optional<Entry>& editingEntry() const { return m_editingEntry; }
    void setEditingEntry(const std::optional<Entry>& entry);
    bool importPresented() const { return m_importPresented; }
    void setImportPresented(bool presented);
    bool agentPresented() const { return m_agentPresented; }
    void setAgentPresented(bool presented);
    bool historyPresented() const { return m_historyPresented; }
    void setHistoryPresented(bool presented);
    bool isReadingMode() const { return m_isReadingMode; }
    void setReadingMode(bool readingMode);
    qint64 focusSearch() const { return m_focusSearch; }

    // Derived values, computed on every read.
    std::optional<ReadingCollection> activeCollection() const;
    QString heading() const;
    // While a search's rows are shown and its count is still being read, whether rows follow them.
    bool hasMore() const { return m_awaitingCount ? m_moreAfterRows : m_pageOffset + m_entries.size() < m_total; }
    std::optional<qsizetype> currentPosition() const;
    bool canSelectPrevious() const;
    bool canSelectNext() const;
    bool canToggleReadingMode() const;

    // Plain members used by views.
    std::shared_ptr<DictionaryStore> store() const { return m_store; }
    NoteDrafts& noteDrafts() { return m_noteDrafts; }

    // Start-up, refresh and polling.
    void bootstrap(std::function<void()> done = {});
    void refreshMetadata(std::function<void()> done = {});
    void refreshLibrary(std::function<void()> done = {});
    // Starts the loop that follows commits of other processes; `stopPolling()` ends it.
    void pollForExternalChanges();
    void stopPolling();
    // Writes the reading workspace to disk; called when the application quits.
    void prepareForQuit();

    // Lists: loading pages of the list.
    // Loads the section afresh: without search text or filter, the page that holds the entry last
    // selected in it, selected again; else (or when that entry is gone) the first page and its first row.
    void reloadSection(std::function<void()> done = {});
    // Reloads the list keeping the selected entry selected: the page that holds it, topped up to as many
    // rows as were loaded.
    void reloadKeepingSelection(std::function<void()> done = {});
    // Replaces the list with the rows from `offset` and selects the first of them.
    void loadFrom(qint64 offset, std::function<void()> done = {});
    // Adds the next page after the loaded rows; does nothing while another load runs. The selection stays.
    void loadMore(std::function<void()> done = {});
    void loadPreviousPage();

    // Selection and reading positions.
    void select(const QString& id);
    ReadingPosition readingPosition(const QString& entryID, const QString& sectionKey) const;
    void recordReadingPosition(const ReadingPosition& position, const QString& entryID, const QString& sectionKey);

    // Reads the newest `limit` changes of an entry's history (1 to 200) off the main thread and hands
    // them, or the description of the failure, to `done` on the main thread while `receiver` lives.
    void loadHistory(const QString& id, int limit, QObject* receiver,
                     std::function<void(Outcome<QList<ChangeRecord>>)> done);

    // Moving through entries.
    void selectNext();
    void selectPrevious();
    void navigateToRelated(const QString& id);
    void searchEntries();

    // Changes, one at a time. The Boolean completions report success.
    void editSelected();
    // Opens the editor on a new entry.
    void editNewEntry();
    void saveDraft(const EntryDraft& draft, const std::optional<Entry>& existing, std::function<void(bool)> done = {});
    void saveNote(const QString& note, const Entry& entry, qint64 revision, std::function<void(bool)> done = {});
    // Saves a note draft of `entry` through `saveNote`, kept in `noteDrafts()` while it runs; when it
    // comes back, `noteDrafts()` is settled, `noteDraftSaved` goes out and success shows a toast.
    void saveNoteDraft(const Entry& entry, const NoteDraftMachine::Save& save);
    void toggleFavorite();
    void rate(const Entry& entry, qint64 rating, std::function<void()> done = {});
    void revert(const ChangeRecord& record, std::function<void(bool)> done = {});
    void trashSelected();
    void restoreSelected();
    void emptyTrash(std::function<void()> done = {});
    void importBatch(const ImportBatch& batch, std::function<void(bool)> done = {});
    void importArchive(const LibraryArchive& archive, std::function<void(bool)> done = {});
    void importArchiveFile(const QString& path, std::function<void(bool)> done = {});

    // Shows `text` as the toast for a few seconds, replacing any toast on screen.
    void notify(const QString& text);

    // Runs blocking `work` off the main thread and hands its outcome to `done` on the main thread,
    // while `receiver` lives. `work` must capture values only.
    template <typename T>
    void background(QObject* receiver, std::function<T()> work, std::function<void(Outcome<T>)> done)
    {
        m_runner.run<T>(receiver, std::move(work), std::move(done));
    }
    // The same, and `work` may hand values of its progress to `progress` on the main thread.
    template <typename T, typename P>
    void background(QObject* receiver, std::function<T(const std::function<void(P)>&)> work,
                    std::function<void(P)> progress, std::function<void(Outcome<T>)> done)
    {
        m_runner.runReporting<T, P>(receiver, std::move(work), std::move(progress), std::move(done));
    }

Q_SIGNALS:
    void sectionChanged();
    void searchChanged();
    void masteryFilterChanged();
    void entriesChanged();
    void totalChanged();
    void pageOffsetChanged();
    void isLoadingChanged();
    void readyChanged();
    void selectedIDChanged();
    void selectedEntryChanged();
    void relatedEntriesChanged();
    void collectionsChanged();
    void visibleCollectionsChanged();
    void collectionSearchChanged();
    void collectionOrderChanged();
    void statsChanged();
    void isSavingChanged();
    void workingChanged();
    void errorChanged();
    void toastChanged();
    void reviewedThisSessionChanged();
    void editorPresentedChanged();
    void editingEntryChanged();
    void importPresentedChanged();
    void agentPresentedChanged();
    void historyPresentedChanged();
    void isReadingModeChanged();
    void focusSearchChanged();
    // After every batch of changes: the derived values may have changed.
    void changed();
    // A save started by `saveNoteDraft` came back; the reading pane that shows the entry takes it up.
    void noteDraftSaved(const QString& entryID, const NoteDraftMachine::Save& save, bool succeeded);

private:
    friend class AppModelProbe; // tests only: holds isLoading or isSaving set
    using Signal = void (AppModel::*)();
    class Batch;
    class SavingGuard;
    using Change = std::function<Entry(DictionaryStore&)>;

    // Stores `value` and announces the change when it differs.
    template <typename T>
    void assign(T& field, const T& value, Signal signal)
    {
        if (field == value)
            return;
        field = value;
        announce(signal);
    }
    void announce(Signal signal);
    void flushSignals();

    double now() const { return m_environment.clock(); }
    void saveReadingState();
    LibraryQuery query() const;
    void scheduleSearch();
    void scheduleCollectionSearch();
    void updateVisibleCollections();
    void clearSelection();
    void markOpened(const std::shared_ptr<DictionaryStore>& store, const QString& id);
    void pollOnce(quint64 loop);
    void schedulePoll(quint64 loop);
    // Opens the library as start-up does, closing `previous` first when there is one.
    void openLibrary(std::shared_ptr<DictionaryStore> previous, std::function<void()> done);
    void failStartup(const QString& message, const std::function<void()>& done);
    void warmUpSearch();
    void finishStartup(const QString& libraryID, const std::function<void()>& done);
    QStringList navigationIDs() const;
    std::optional<qsizetype> navigationIndex() const;
    bool isCollectionNavigation() const;
    bool isLoaded(const QString& id) const;
    void setAwaitingCount(bool awaiting, bool moreAfterRows);
    // The list as it was before rows shown ahead of their count, for a count that fails.
    struct ShownBefore;
    void restoreList(const ShownBefore& before);
    // After a replacing load: the anchor when it is still to be shown, else the first row, else nothing;
    // a selection made while the rows were read stays when its entry is among them.
    void selectAfterLoad(const std::optional<QString>& anchor, bool anchorMatches, quint64 selectionsAtStart);
    // The one page load behind the calls above. `append` adds the rows after the loaded ones; `token` is
    // the list generation a debounced reload was scheduled under, and the load is dropped when a change,
    // refresh or jump has raised the generation since; `preserveSelection` anchors the load at the
    // selected entry; `offset` asks for rows from there.
    void loadPage(bool append, std::optional<qint64> token, bool preserveSelection, std::optional<qint64> offset,
                  std::function<void()> done = {});

    void mutate(Change change, std::function<void(bool)> done);
    void changeSelected(std::function<Entry(DictionaryStore&, const Entry&)> change, QString toast);
    void runImport(std::function<std::optional<ImportResult>(DictionaryStore&)> work, bool switchToCollection,
                   bool isBackup, std::function<void(bool)> done);
    // Refreshes statistics and collections, raises the list generation and reloads the list keeping the
    // selection: the end of every change.
    void reloadAfterChange(std::function<void()> done);

    Environment m_environment;
    std::unique_ptr<QSettings> m_ownSettings;

    LibrarySection m_section = LibrarySection::all();
    QString m_search;
    std::optional<Mastery> m_masteryFilter;
    QList<EntrySummary> m_entries;
    qint64 m_total = 0;
    std::optional<QString> m_selectedID;
    std::optional<Entry> m_selectedEntry;
    QList<Entry> m_relatedEntries;
    QList<ReadingCollection> m_collections;
    QList<ReadingCollection> m_visibleCollections;
    QString m_collectionSearch;
    CollectionOrder m_collectionOrder = CollectionOrder::RecentlyRead;
    qint64 m_pageOffset = 0;
    // A search shows its rows before its count: meanwhile `total` is the previous one, `isLoading`
    // stays set, and whether more rows follow is known from the rows read.
    bool m_awaitingCount = false;
    bool m_moreAfterRows = false;
    ReadingWorkspaceState m_readingState;
    std::unique_ptr<ReadingWorkspacePreferences> m_readingPreferences;
    LibraryStats m_stats;
    bool m_isLoading = true;
    bool m_isSaving = false;
    // How many of each kind of long work run now.
    std::array<int, 3> m_working{};
    bool m_ready = false;
    std::optional<QString> m_error;
    std::optional<QString> m_toast;
    bool m_editorPresented = false;
    std::optional<Entry> m_editingEntry;
    bool m_importPresented = false;
    bool m_agentPresented = false;
    bool m_historyPresented = false;
    bool m_isReadingMode = false;
    qint64 m_focusSearch = 0;
    qint64 m_reviewedThisSession = 0;
    NoteDrafts m_noteDrafts;
    std::shared_ptr<DictionaryStore> m_store;
    // The store whose lost file the poll has already reported.
    std::weak_ptr<DictionaryStore> m_fileGoneReported;
    // Set while the library is to be opened again after its file was replaced, moved or deleted, until
    // an opening succeeds: "刷新词库" tries again after a failed one.
    bool m_reopening = false;
    bool m_opening = false;

    QTimer m_listTimer;
    qint64 m_listToken = 0;
    QTimer m_collectionSearchTimer;
    QTimer m_toastTimer;
    QTimer m_pollTimer;
    quint64 m_pollLoop = 0;
    bool m_polling = false;
    qint64 m_generation = 0;
    qint64 m_detailGeneration = 0;
    // Raised by every `select()`: a list load that applies after a later selection keeps it.
    quint64 m_selections = 0;
    qint64 m_version = 0;
    bool m_bootstrapped = false;

    // Set when the model goes, so that background work that would run long stops early.
    std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);

    int m_batchDepth = 0;
    QList<Signal> m_pendingSignals;

    // Last, so that it goes first: completions it drops may still touch the fields above.
    BackgroundRunner m_runner;
};
