#pragma once

#include "core/model/Entry.h"
#include "ui/reading/ColumnBlocks.h"

#include <QList>
#include <QWidget>

class AppModel;
class BorderedButton;
class ClickableDisclosure;
class ConceptChip;
class ConceptFlowLayout;
class NoteCard;
class QLabel;
class QVBoxLayout;
class SelectableText;
class SectionTitle;
class TextButton;

// One entry laid out for reading, top to bottom: the trash notice, the title with the English name and
// the mastery badge, the explanation, the analogy, "再深一层" with the details and the caveat, the
// related concepts as chips, the personal-note card (inside "我的理解" in reading mode), "来自哪里" with
// the source, and previous/next. Which blocks show is `columnBlocks`; a hidden block takes no space.
//
// The column is built once per pane and updated in place, so the note card, the disclosures and the
// scroll position survive a newer revision of the entry. Data texts are plain text.
class ReadingColumn : public QWidget {
    Q_OBJECT

public:
    static constexpr int maximumContentWidth = 700;
    static constexpr QMargins padding{40, 34, 40, 32};

    // Takes over `noteCard`.
    ReadingColumn(AppModel& model, NoteCard* noteCard, QWidget* parent = nullptr);

    // Shows `entry` with the model's related entries and reading mode, and the note's unsaved flag.
    void update(const Entry& entry, bool unsaved);

    const ColumnBlocks& blocks() const { return m_blocks; }
    ClickableDisclosure* deeperDisclosure() const { return m_deeper; }
    ClickableDisclosure* sourceDisclosure() const { return m_source; }
    ClickableDisclosure* noteDisclosure() const { return m_noteDisclosure; }
    const QList<ConceptChip*>& chips() const { return m_chips; }
    TextButton* previousButton() const { return m_previous; }
    TextButton* nextButton() const { return m_next; }
    TextButton* sourceLinkButton() const { return m_link; }
    BorderedButton* restoreButton() const { return m_restore; }
    QWidget* trashNotice() const { return m_trash; }
    SelectableText* titleText() const { return m_title; }
    SelectableText* summaryText() const { return m_summary; }
    SelectableText* detailsText() const { return m_details; }
    QLabel* unsavedMarker() const { return m_noteMarker; }

Q_SIGNALS:
    void technicalExpandedChanged(bool expanded);
    void sourceExpandedChanged(bool expanded);
    void noteExpandedChanged(bool expanded);

private:
    void buildTop(QVBoxLayout* layout);
    void buildDeeper(QVBoxLayout* layout);
    void buildRelated(QVBoxLayout* layout);
    void buildNote(QVBoxLayout* layout);
    void buildSource(QVBoxLayout* layout);
    void buildFooter(QVBoxLayout* layout);
    void updateChips();
    void placeNoteCard(bool readingMode);

    AppModel& m_model;
    NoteCard* m_card;
    ColumnBlocks m_blocks;
    QList<std::pair<QString, QString>> m_chipEntries;  // (id, title) the chips show
    bool m_cardInDisclosure = false;

    QWidget* m_trash = nullptr;
    BorderedButton* m_restore = nullptr;
    SelectableText* m_title = nullptr;
    SelectableText* m_english = nullptr;
    QWidget* m_badgeHolder = nullptr;
    QLabel* m_badge = nullptr;
    SelectableText* m_summary = nullptr;
    QWidget* m_analogyBlock = nullptr;
    SelectableText* m_analogy = nullptr;
    QWidget* m_deeperBlock = nullptr;
    ClickableDisclosure* m_deeper = nullptr;
    SelectableText* m_details = nullptr;
    QWidget* m_caveatBox = nullptr;
    SelectableText* m_caveat = nullptr;
    QWidget* m_relatedBlock = nullptr;
    SectionTitle* m_relatedTitle = nullptr;
    QWidget* m_chipArea = nullptr;
    ConceptFlowLayout* m_chipLayout = nullptr;
    QList<ConceptChip*> m_chips;
    QWidget* m_noteInline = nullptr;
    QWidget* m_noteDisclosureBlock = nullptr;
    ClickableDisclosure* m_noteDisclosure = nullptr;
    QWidget* m_noteContent = nullptr;
    QLabel* m_noteMarker = nullptr;
    ClickableDisclosure* m_source = nullptr;
    QLabel* m_sourceTitle = nullptr;
    TextButton* m_link = nullptr;
    SelectableText* m_excerpt = nullptr;
    QLabel* m_sample = nullptr;
    TextButton* m_previous = nullptr;
    TextButton* m_next = nullptr;
};
