#pragma once

#include "core/model/Entry.h"

#include <QString>
#include <QWidget>

#include <optional>

class AppModel;
class MossButton;
class QLabel;
class QScrollArea;
class QStackedWidget;
class ReviewCard;
class TextBlock;

// Days until an entry is due again after it is rated "能讲明白": seven for every review it had before
// this one, counting this one, and at most 60 (the store's rule). Never overflows.
int reviewIntervalDays(qint64 reviewCount);

// The review pane: the recall card of the entry selected in the due list, or, when nothing is selected
// and no list is loading, the finished state. A header counts the ratings given since the review
// section was entered.
//
// The card starts in its hint state and returns to it whenever another entry (or none) is selected
// and after every rating; a newer revision of the same entry updates the card and keeps it revealed.
class ReviewView : public QWidget {
    Q_OBJECT

public:
    explicit ReviewView(AppModel& model, QWidget* parent = nullptr);

    bool isRevealed() const { return m_revealed; }

    // Parts, for tests.
    ReviewCard* card() const { return m_card; }
    QWidget* finished() const { return m_finished; }
    QWidget* column() const { return m_column; }
    QLabel* countLabel() const { return m_count; }
    TextBlock* finishedHeading() const { return m_finishedHeading; }
    MossButton* backButton() const { return m_back; }

private:
    void selectionChanged();
    void setRevealed(bool revealed);
    void refresh();
    void rate(const Entry& entry, int rating);

    AppModel& m_model;
    std::optional<QString> m_shownID;
    bool m_revealed = false;

    QScrollArea* m_scroll;
    QWidget* m_column;
    QLabel* m_count;
    ReviewCard* m_card;
    QWidget* m_finished;
    TextBlock* m_finishedHeading;
    MossButton* m_back;
};
