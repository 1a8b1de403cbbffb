#pragma once

#include "core/model/Entry.h"

#include <QWidget>

class MossButton;
class QLabel;
class RatingButton;
class SelectableText;
class TextBlock;

// The recall card of the review pane for one entry: the prompt, the title, the English name and the
// source; below a divider either the hint with "看看解释", or (revealed) the explanation, the analogy,
// the reader's earlier note and the three self-ratings.
class ReviewCard : public QWidget {
    Q_OBJECT

public:
    explicit ReviewCard(QWidget* parent = nullptr);

    // Shows `entry`; the ratings act on the entry shown at the moment they are clicked.
    void setEntry(const Entry& entry);
    const Entry& entry() const { return m_entry; }
    void setRevealed(bool revealed);
    bool isRevealed() const { return m_revealed; }
    // The ratings are disabled while a change is being saved.
    void setRatingsEnabled(bool enabled);

    MossButton* revealButton() const { return m_reveal; }
    RatingButton* ratingButton(int rating) const;

Q_SIGNALS:
    void revealRequested();
    // `rating` 0, 1 or 2 for the entry the card shows now.
    void ratingRequested(const Entry& entry, int rating);

private:
    Entry m_entry;
    bool m_revealed = false;

    TextBlock* m_title;
    TextBlock* m_english;
    QWidget* m_sourceRow;
    TextBlock* m_source;
    QWidget* m_hint;
    MossButton* m_reveal;
    QWidget* m_revealedPart;
    TextBlock* m_summary;
    SelectableText* m_analogy;
    QWidget* m_noteBox;
    SelectableText* m_note;
    QWidget* m_ratingRow;
    QList<RatingButton*> m_ratings;
};
