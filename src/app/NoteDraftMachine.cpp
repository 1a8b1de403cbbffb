#include "app/NoteDraftMachine.h"

#include <algorithm>
#include <utility>

NoteDraftMachine::NoteDraftMachine(QString entryID) : m_id(std::move(entryID)) {}

NoteDraftMachine::NoteDraftMachine(QString entryID, State state) : m_id(std::move(entryID)), m_state(std::move(state)) {}

QString NoteDraftMachine::editedForm(const QString& text)
{
    const auto isBreak = [](QChar ch) {
        return ch == u'\r' || ch == QChar::ParagraphSeparator || ch == QChar(0xFDD0) || ch == QChar(0xFDD1);
    };
    // Most notes hold only LF: hand them back without a copy.
    if (std::none_of(text.cbegin(), text.cend(), isBreak))
        return text;
    QString form;
    form.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (!isBreak(ch)) {
            form.append(ch);
            continue;
        }
        if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        form.append(u'\n');
    }
    return form;
}

bool NoteDraftMachine::isUnsaved() const
{
    return m_state.note != m_state.baseline
           && editedForm(m_state.note) != editedForm(m_state.baseline);
}

bool NoteDraftMachine::hasConflict(const Stored& entry) const
{
    return isUnsaved() && m_state.revision != entry.revision && m_state.baseline != entry.note;
}

bool NoteDraftMachine::canSave(const Stored& entry, bool isSaving, bool inTrash) const
{
    return isUnsaved() && !hasConflict(entry) && !isSaving && !inTrash;
}

void NoteDraftMachine::appear(const Stored& entry, Cache& cache, std::optional<Save> inFlight)
{
    m_state.saving = std::move(inFlight);
    resetNote(entry, cache);
    adoptOwnSave(entry);
    writeCache(cache);
}

void NoteDraftMachine::edit(const QString& text, Cache& cache)
{
    m_state.note = text;
    writeCache(cache);
}

void NoteDraftMachine::revisionChanged(const Stored& entry, Cache& cache)
{
    applyRevisionRule(entry);
    writeCache(cache);
}

void NoteDraftMachine::useLatest(const Stored& entry, Cache& cache)
{
    cache.remove(m_id);
    resetNote(entry, cache);
    writeCache(cache);
}

void NoteDraftMachine::keepMine(const Stored& entry, Cache& cache)
{
    m_state.baseline = entry.note;
    m_state.revision = entry.revision;
    writeCache(cache);
}

NoteDraftMachine::Save NoteDraftMachine::startSave()
{
    const Save save{m_state.note, m_state.revision};
    m_state.saving = save;
    return save;
}

void NoteDraftMachine::saveFinished(const Save& save, bool succeeded, const Stored& entry, Cache& cache)
{
    if (m_state.saving == save)
        m_state.saving.reset();
    if (!succeeded)
        return;
    // The store held the saved text at the next revision. Not the revision of the model's selected
    // entry: that may be another entry, or a later change whose note the next save would overwrite.
    // A draft that has already moved past it (the save was recognised, or a later revision adopted)
    // stays where it is; then the rule decides what the entry shown now means.
    if (m_state.revision <= save.revision) {
        m_state.baseline = save.text;
        m_state.revision = save.revision + 1;
    }
    applyRevisionRule(entry);
    writeCache(cache);
}

void NoteDraftMachine::setComposing(bool composing, const Stored& entry, Cache& cache)
{
    if (m_state.composing == composing)
        return;
    m_state.composing = composing;
    if (!composing)
        applyRevisionRule(entry);
    writeCache(cache);
}

void NoteDraftMachine::resetNote(const Stored& entry, const Cache& cache)
{
    const auto draft = cache.constFind(m_id);
    if (draft != cache.constEnd()) {
        m_state.baseline = draft->baseline;
        m_state.note = draft->text;
        m_state.revision = entry.note == draft->baseline ? entry.revision : draft->revision;
        return;
    }
    m_state.baseline = entry.note;
    m_state.note = entry.note;
    m_state.revision = entry.revision;
}

bool NoteDraftMachine::adoptOwnSave(const Stored& entry)
{
    // The model shows a saved entry before the save reports back: the stored note equal to the text
    // being saved, one revision on, is that save, not someone else's change.
    if (!m_state.saving || entry.note != m_state.saving->text || entry.revision != m_state.saving->revision + 1)
        return false;
    m_state.baseline = entry.note;
    m_state.revision = entry.revision;
    return true;
}

void NoteDraftMachine::applyRevisionRule(const Stored& entry)
{
    if (adoptOwnSave(entry))
        return;
    // An entry older than the draft's base (the save that made the base has not been shown yet) says
    // nothing new.
    if (entry.revision < m_state.revision)
        return;
    // A composition in progress is unsaved text even though the note does not hold it yet.
    const bool dirty = isUnsaved() || m_state.composing;
    if (!dirty) {
        m_state.baseline = entry.note;
        m_state.note = entry.note;
        m_state.revision = entry.revision;
    } else if (entry.note == m_state.baseline) {
        m_state.revision = entry.revision;
    }
    // Otherwise the stored note moved on under the draft: a conflict, for the user to settle.
}

void NoteDraftMachine::writeCache(Cache& cache) const
{
    if (isUnsaved())
        cache.insert(m_id, NoteDraft{m_state.note, m_state.revision, m_state.baseline});
    else
        cache.remove(m_id);
}
