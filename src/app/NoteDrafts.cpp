/*
 * Keeps, per entry id, the cached unsaved drafts and the one save still running, and settles a
 * cached draft when its save comes back.
 */
#include "app/NoteDrafts.h"

std::optional<NoteDrafts::Save> NoteDrafts::saveInFlight(const QString& id) const
{
    const auto save = m_savesInFlight.constFind(id);
    if (save == m_savesInFlight.constEnd())
        return std::nullopt;
    return *save;
}

void NoteDrafts::saveStarted(const QString& id, const Save& save)
{
    m_savesInFlight.insert(id, save);
}

void NoteDrafts::saveFinished(const QString& id, const Save& save, bool succeeded)
{
    // A later save of the same entry is still running.
    if (m_savesInFlight.value(id) == save)
        m_savesInFlight.remove(id);
    if (!succeeded)
        return;
    const auto draft = m_cache.find(id);
    if (draft == m_cache.end())
        return;
    // The draft is exactly what was saved, so nothing is unsaved any more.
    if (draft->text == save.text) {
        m_cache.erase(draft);
        return;
    }
    // The draft changed further: rebase it, e.g. a save expecting revision 4 leaves it at 5.
    draft->baseline = save.text;
    draft->revision = save.revision + 1;
}
