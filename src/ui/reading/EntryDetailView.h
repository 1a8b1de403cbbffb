#pragma once

#include "app/NoteDraftMachine.h"
#include "core/model/Entry.h"
#include "core/workspace/ReadingPosition.h"

#include <QTimer>
#include <QWidget>

class AppModel;
class EntryHeaderBar;
class NoteCard;
class QScrollArea;
class ReadingColumn;

// The reading pane for one entry in one section: the header bar, a rule, and the reading column in a
// scroll area. `ReadingPaneHost` makes one per (section, entry) and hands it newer versions of the same
// entry, which it shows in place: the scroll position, the disclosures and the note editor (cursor,
// undo, composition) stay.
//
// The pane remembers where the user was, per section and entry: the scroll offset and the two
// disclosures "再深一层" and "来自哪里". It restores them when it is built (the disclosures at once, the
// offset 100 ms after it is first shown, once the restored disclosures count in the height), saves the
// disclosures whenever one opens or closes, and the offset 200 ms after scrolling stops; it reports the
// offset once more when it goes away (`detach()`) and when the application quits (`reportPosition()`).
// Scrolling before the restore is not reported.
class EntryDetailView : public QWidget {
    Q_OBJECT

public:
    static constexpr int restoreDelayMs = 100;
    static constexpr int reportDelayMs = 200;

    EntryDetailView(AppModel& model, const Entry& entry, const QString& sectionKey, QWidget* parent = nullptr);
    ~EntryDetailView() override;

    const Entry& entry() const { return m_entry; }
    const QString& sectionKey() const { return m_sectionKey; }
    // "section:id", the pane's identity.
    QString key() const;
    static QString key(const QString& sectionKey, const QString& entryID);

    // A newer version of the same entry.
    void setEntry(const Entry& entry);
    // Follows the model: reading mode, the collection, what can be selected, related entries, saving.
    void refresh();
    // Reports the current offset (when restored) and saves the position.
    void reportPosition();
    // The pane goes away: stops its timers, disconnects, reports and saves its position.
    void detach();
    // "复制解释".
    void copyExplanation();

    // State, for the host and for tests.
    double readingOffset() const { return m_readingOffset; }
    bool technicalExpanded() const { return m_technicalExpanded; }
    bool sourceExpanded() const { return m_sourceExpanded; }
    bool noteExpanded() const { return m_noteExpanded; }
    bool isRestored() const { return m_restored; }
    EntryHeaderBar* header() const { return m_header; }
    QScrollArea* scrollArea() const { return m_scroll; }
    ReadingColumn* column() const { return m_column; }
    NoteCard* noteCard() const { return m_card; }

Q_SIGNALS:
    // After every save of the reading position.
    void positionSaved(const ReadingPosition& position);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void savePosition();
    void restoreOffset();
    void scrolled();
    void updateColumn();
    void setNoteExpanded(bool expanded);
    // A note save of this entry came back (started here or by an earlier pane of the entry).
    void noteSaveFinished(const NoteDraftMachine::Save& save, bool succeeded);

    AppModel& m_model;
    Entry m_entry;
    QString m_sectionKey;
    bool m_technicalExpanded = false;
    bool m_sourceExpanded = false;
    double m_readingOffset = 0;
    bool m_noteExpanded = false;
    bool m_restored = false;
    bool m_shown = false;
    bool m_detached = false;
    QTimer m_restoreTimer;
    QTimer m_reportTimer;

    EntryHeaderBar* m_header;
    QScrollArea* m_scroll;
    ReadingColumn* m_column;
    NoteCard* m_card;
};
