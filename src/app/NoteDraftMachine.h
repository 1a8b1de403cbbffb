#pragma once

#include "app/NoteDraft.h"

#include <QHash>
#include <QString>

#include <optional>

// The personal note of one entry in the reading pane, as a draft against the stored note: what the
// editor holds (`note`), the stored text the draft started from (`baseline`) and the entry revision it
// is based on (`revision`, which a save passes as the expected revision).
//
// - clean: `note` equals `baseline` (as the note editor stores them); nothing is cached.
// - unsaved: they differ; the draft is cached under the entry's id, so that it survives moving to
//   other entries and back.
// - conflict: unsaved, and both the revision and the stored note moved on since the draft began; the
//   user looks at the latest note and either takes it or keeps the draft on top of it.
//
// Every operation is whole: it changes the state, then writes the cache once (the draft while unsaved,
// else no entry), never half-way. Nothing here touches a widget or the model; the reading pane's note
// card drives it, and `NoteDrafts` keeps the cache and the saves still running.
class NoteDraftMachine {
public:
    using Cache = QHash<QString, NoteDraft>;

    // The entry as the pane shows it now.
    struct Stored {
        qint64 revision = 0;
        QString note;
        friend bool operator==(const Stored&, const Stored&) = default;
    };
    // What one save sends: the text and the revision it expects the store to have.
    struct Save {
        QString text;
        qint64 revision = 0;
        friend bool operator==(const Save&, const Save&) = default;
    };
    struct State {
        QString note;
        QString baseline;
        qint64 revision = 0;
        // An input method is composing: its text is not in `note` yet, but the draft is being written.
        bool composing = false;
        // This entry's save that has not come back yet.
        std::optional<Save> saving;
        friend bool operator==(const State&, const State&) = default;
    };

    // `text` as the note editor gives it back once it has been edited: every paragraph break it knows
    // (CR LF, CR, LF, U+2029 and the frame marks U+FDD0 and U+FDD1) becomes LF. Two texts with the
    // same form read the same in the editor.
    static QString editedForm(const QString& text);

    explicit NoteDraftMachine(QString entryID);
    NoteDraftMachine(QString entryID, State state);

    const QString& entryID() const { return m_id; }
    const State& state() const { return m_state; }
    const QString& note() const { return m_state.note; }
    const QString& baseline() const { return m_state.baseline; }
    qint64 revision() const { return m_state.revision; }

    // The note differs from its baseline as the editor would store it: a stored note with line breaks
    // of another program (CR LF, U+2029) is not changed by editing it back to what it was.
    bool isUnsaved() const;
    bool hasConflict(const Stored& entry) const;
    // "保存理解" is enabled.
    bool canSave(const Stored& entry, bool isSaving, bool inTrash) const;

    // The pane shows the entry: the cached draft (rebased when the stored note has not changed since it
    // began), else the stored note. `inFlight` is this entry's save still running from an earlier pane.
    void appear(const Stored& entry, Cache& cache, std::optional<Save> inFlight = {});
    // The user changed the text.
    void edit(const QString& text, Cache& cache);
    // The model delivered another revision of the entry.
    void revisionChanged(const Stored& entry, Cache& cache);
    // "使用最新理解": drop the draft, show the stored note.
    void useLatest(const Stored& entry, Cache& cache);
    // "保留我的草稿": base the draft on the latest stored note.
    void keepMine(const Stored& entry, Cache& cache);
    // "保存理解" was pressed: what to send.
    Save startSave();
    // The save came back; on success the stored note is `save.text` at `save.revision + 1`.
    void saveFinished(const Save& save, bool succeeded, const Stored& entry, Cache& cache);
    // An input method started or ended a composition; at its end the revision rule runs again.
    void setComposing(bool composing, const Stored& entry, Cache& cache);

private:
    void resetNote(const Stored& entry, const Cache& cache);
    // Recognises this pane's own save in the delivered entry; true when it did.
    bool adoptOwnSave(const Stored& entry);
    void applyRevisionRule(const Stored& entry);
    void writeCache(Cache& cache) const;

    QString m_id;
    State m_state;
};
