#pragma once

#include "app/NoteDraft.h"
#include "app/NoteDraftMachine.h"

#include <QHash>
#include <QString>

#include <optional>

// The reading pane's unsaved personal notes, kept for as long as the process runs: the draft of every
// entry whose note is unsaved, and the note saves still running. A save outlives the pane that started
// it: the pane that shows the entry later recognises it, and when it comes back the cached draft is
// settled here (a pane that shows the entry then writes its own state over it).
//
// Held in memory only; changing it refreshes no view.
class NoteDrafts {
public:
    using Cache = NoteDraftMachine::Cache;
    using Save = NoteDraftMachine::Save;

    // The unsaved drafts by entry id: an id is here exactly while its entry's draft is unsaved.
    Cache& cache() { return m_cache; }
    const Cache& cache() const { return m_cache; }
    qsizetype unsavedCount() const { return m_cache.size(); }

    // The save of entry `id` that has not come back yet.
    std::optional<Save> saveInFlight(const QString& id) const;
    void saveStarted(const QString& id, const Save& save);
    // The save came back. On success a cached draft equal to the saved text is done, and another one
    // is rebased onto the saved note (at the next revision).
    void saveFinished(const QString& id, const Save& save, bool succeeded);

private:
    Cache m_cache;
    QHash<QString, Save> m_savesInFlight;
};
