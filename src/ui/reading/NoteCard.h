#pragma once

#include "app/NoteDraftMachine.h"
#include "core/model/Entry.h"

#include <QWidget>

class AppModel;
class BorderedButton;
class ClickableDisclosure;
class NoteEditor;
class QLabel;
class SelectableText;
class SectionTitle;

// The personal-note card of the reading pane: "换我来说" with the marker "尚未保存", the note editor,
// the conflict block when the stored note changed under an unsaved draft, and "保存理解". The draft
// logic is `NoteDraftMachine`; the card shows its state and feeds it the user's actions. The drafts
// and the saves still running belong to the model (`AppModel::noteDrafts()`); a save goes out through
// `AppModel::saveNoteDraft()`, so that it finishes after the card is gone, and comes back to the card
// that shows the entry then through `saveFinished()`.
class NoteCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int editorHeight = 110;
    static constexpr int padding = 18;
    static constexpr int spacing = 13;

    NoteCard(AppModel& model, const Entry& entry, QWidget* parent = nullptr);

    // A newer version of the same entry.
    void setEntry(const Entry& entry);
    // Reading mode hides the header row (the pane's disclosure label takes its place).
    void setReadingMode(bool readingMode);
    // Follows the model's `isSaving` for the save button.
    void setSaving(bool isSaving);
    void saveFinished(const NoteDraftMachine::Save& save, bool succeeded);

    const NoteDraftMachine& machine() const { return m_machine; }
    bool isUnsaved() const { return m_machine.isUnsaved(); }
    bool hasConflict() const;

    NoteEditor* editor() const { return m_editor; }
    BorderedButton* saveButton() const { return m_save; }
    BorderedButton* useLatestButton() const { return m_useLatest; }
    BorderedButton* keepMineButton() const { return m_keepMine; }
    QWidget* conflictBlock() const { return m_conflict; }
    ClickableDisclosure* latestDisclosure() const { return m_latest; }
    QLabel* unsavedMarker() const { return m_marker; }

Q_SIGNALS:
    void unsavedChanged(bool unsaved);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NoteDraftMachine::Stored stored() const;
    bool inTrash() const { return m_entry.deletedAt.has_value(); }
    void save();
    // Shows the machine's state: the editor's text, the marker, the conflict block, the buttons.
    void sync();

    AppModel& m_model;
    Entry m_entry;
    NoteDraftMachine m_machine;
    bool m_isSaving = false;
    bool m_wasUnsaved = false;
    bool m_wasConflict = false;

    QWidget* m_header;
    SectionTitle* m_title;
    QLabel* m_marker;
    NoteEditor* m_editor;
    QWidget* m_conflict;
    ClickableDisclosure* m_latest;
    SelectableText* m_latestText;
    BorderedButton* m_useLatest;
    BorderedButton* m_keepMine;
    BorderedButton* m_save;
};
