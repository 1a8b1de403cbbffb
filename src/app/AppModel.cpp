// The model's state: its fields and setters, the batching of change signals, sections, the derived
// values, toasts and the reading-workspace state.
#include "app/AppModel.h"

#include "app/AppModelParts.h"

#include <QSettings>

AppModel::AppModel(Environment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment))
{
    // Missing parts are filled in, so later code calls them without checks.
    if (!m_environment.openStore)
        m_environment.openStore = [] { return std::make_shared<DictionaryStore>(DictionaryStore::defaultPath(), true); };
    if (!m_environment.isApplicationActive)
        m_environment.isApplicationActive = [] { return true; };
    if (!m_environment.clock)
        m_environment.clock = systemClock();
    if (!m_environment.settings) {
        // Settings the model creates for itself are owned by `m_ownSettings`, so they live as long
        // as the model.
        m_ownSettings = std::make_unique<QSettings>();
        m_environment.settings = m_ownSettings.get();
    }

    // Precise: a coarse timer may fire up to 5% early (a 3 s toast gone after 2.85 s).
    for (QTimer* timer : {&m_listTimer, &m_collectionSearchTimer, &m_toastTimer, &m_pollTimer}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    m_listTimer.setInterval(m_environment.searchDebounceMs);
    m_collectionSearchTimer.setInterval(m_environment.collectionSearchDebounceMs);
    m_toastTimer.setInterval(m_environment.toastMs);
    m_pollTimer.setInterval(m_environment.pollIntervalMs);

    // `m_listToken` is read when the timer fires, not when the timer was connected.
    connect(&m_listTimer, &QTimer::timeout, this, [this] { loadPage(false, m_listToken, false, std::nullopt); });
    connect(&m_collectionSearchTimer, &QTimer::timeout, this, [this] {
        // The Batch holds back the signals until the step has finished all its changes.
        Batch batch(this);
        updateVisibleCollections();
    });
    connect(&m_toastTimer, &QTimer::timeout, this, [this] {
        Batch batch(this);
        assign(m_toast, std::optional<QString>(), &AppModel::toastChanged);
    });
}

AppModel::~AppModel()
{
    // Signals are blocked so that nothing reacts to a model being destroyed. `m_closing` tells
    // running background work to stop early before the runner shuts down.
    blockSignals(true);
    m_polling = false;
    m_closing->store(true);
    m_runner.shutdown();
}

void AppModel::announce(Signal signal)
{
    // Inside a batch each signal is queued once, in the order it was first announced.
    if (m_batchDepth > 0) {
        if (!m_pendingSignals.contains(signal))
            m_pendingSignals.append(signal);
        return;
    }
    // Outside a batch every change is followed straight away by `changed()`.
    Q_EMIT(this->*signal)();
    Q_EMIT changed();
}

void AppModel::flushSignals()
{
    if (m_pendingSignals.isEmpty())
        return;
    // The pending list is emptied before emitting, so signals announced by the slots that react
    // start a fresh list.
    const QList<Signal> signalsToSend = std::exchange(m_pendingSignals, {});
    for (Signal signal : signalsToSend)
        Q_EMIT(this->*signal)();
    // One `changed()` for the whole batch, however many signals it held.
    Q_EMIT changed();
}

void AppModel::setError(const std::optional<QString>& error)
{
    Batch batch(this);
    assign(m_error, error, &AppModel::errorChanged);
}

void AppModel::beginWork(Work work)
{
    Batch batch(this);
    // A count per kind of work; only the step from 0 to 1 announces, e.g. a second import that
    // starts during the first stays silent.
    if (m_working[static_cast<size_t>(work)]++ == 0)
        announce(&AppModel::workingChanged);
}

void AppModel::endWork(Work work)
{
    int& running = m_working[static_cast<size_t>(work)];
    // An `endWork` without a matching `beginWork` is ignored, so the count never goes below zero.
    if (running == 0)
        return;
    Batch batch(this);
    if (--running == 0)
        announce(&AppModel::workingChanged);
}

void AppModel::setEditorPresented(bool presented)
{
    Batch batch(this);
    assign(m_editorPresented, presented, &AppModel::editorPresentedChanged);
}

void AppModel::setEditingEntry(const std::optional<Entry>& entry)
{
    Batch batch(this);
    assign(m_editingEntry, entry, &AppModel::editingEntryChanged);
}

void AppModel::setImportPresented(bool presented)
{
    Batch batch(this);
    assign(m_importPresented, presented, &AppModel::importPresentedChanged);
}

void AppModel::setAgentPresented(bool presented)
{
    Batch batch(this);
    assign(m_agentPresented, presented, &AppModel::agentPresentedChanged);
}

void AppModel::setHistoryPresented(bool presented)
{
    Batch batch(this);
    assign(m_historyPresented, presented, &AppModel::historyPresentedChanged);
}

void AppModel::setReadingMode(bool readingMode)
{
    Batch batch(this);
    assign(m_isReadingMode, readingMode, &AppModel::isReadingModeChanged);
}

std::optional<ReadingCollection> AppModel::activeCollection() const
{
    // Also empty when the section's collection is not among the loaded collections.
    if (!m_section.isCollection())
        return std::nullopt;
    for (const ReadingCollection& collection : m_collections) {
        if (collection.id == m_section.collectionID())
            return collection;
    }
    return std::nullopt;
}

QString AppModel::heading() const
{
    if (const std::optional<ReadingCollection> collection = activeCollection())
        return collection->title;
    return m_section.defaultHeading();
}

void AppModel::notify(const QString& text)
{
    Batch batch(this);
    // Stopping and restarting the timer gives the new toast the full `toastMs`, even when an
    // earlier toast was still showing.
    m_toastTimer.stop();
    // A repeated text is still a new toast: announce it even when the text is unchanged.
    m_toast = text;
    announce(&AppModel::toastChanged);
    m_toastTimer.start();
}

void AppModel::saveReadingState()
{
    // Without reading preferences, nothing is saved.
    if (m_readingPreferences)
        m_readingPreferences->save(m_readingState);
}

void AppModel::prepareForQuit()
{
    if (m_readingPreferences)
        m_readingPreferences->sync();
}

void AppModel::clearSelection()
{
    // No Batch of its own: the three signals are batched only when the caller holds one.
    assign(m_selectedID, std::optional<QString>(), &AppModel::selectedIDChanged);
    assign(m_selectedEntry, std::optional<Entry>(), &AppModel::selectedEntryChanged);
    assign(m_relatedEntries, QList<Entry>(), &AppModel::relatedEntriesChanged);
}

ReadingPosition AppModel::readingPosition(const QString& entryID, const QString& sectionKey) const
{
    // Positions are found by section key first, then by entry id.
    const auto section = m_readingState.positions.constFind(sectionKey);
    if (section != m_readingState.positions.constEnd()) {
        const auto position = section->constFind(entryID);
        if (position != section->constEnd())
            return *position;
    }
    // A position never recorded starts at 0, with both flags false, stamped with the current time.
    return ReadingPosition(0, false, false, now());
}

void AppModel::recordReadingPosition(const ReadingPosition& position, const QString& entryID, const QString& sectionKey)
{
    // Every recorded position is saved at once, not only when the application quits.
    m_readingState.recordPosition(sectionKey, entryID, position);
    saveReadingState();
}
