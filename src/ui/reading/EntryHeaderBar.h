#pragma once

#include "core/model/Entry.h"

#include <QWidget>

class AppModel;
class MenuLabelButton;
class OneLineText;
class QHBoxLayout;
class QLabel;
class QMenu;
class QuietIconButton;
class TextButton;
class TextBlock;

// The reading pane's header bar: the reading-mode control, where the entry is read (the collection's
// title or the entry's category, and its place in the collection), previous and next, favourite, edit,
// change history and the more-actions menu (see `headerActions`). Tooltips name the keys of the menu
// commands. The buttons act on the model's selection, as the menu commands do.
class EntryHeaderBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int sidePadding = 30;
    static constexpr int spacing = 8;

    EntryHeaderBar(AppModel& model, const Entry& entry, QWidget* parent = nullptr);

    void setEntry(const Entry& entry);
    // Reads reading mode, the collection, the position and what can be selected from the model.
    void refresh();

    // The paddings above and below: 24 and 16, or 12 and 10 in reading mode.
    static QMargins margins(bool readingMode);

    QuietIconButton* readingModeButton() const { return m_enter; }
    TextButton* returnButton() const { return m_return; }
    // The collection's title or the entry's category, on one line.
    OneLineText* contextText() const { return m_context; }
    QLabel* positionLabel() const { return m_position; }
    QuietIconButton* previousButton() const { return m_previous; }
    QuietIconButton* nextButton() const { return m_next; }
    QuietIconButton* favoriteButton() const { return m_favorite; }
    QuietIconButton* editButton() const { return m_edit; }
    QuietIconButton* historyButton() const { return m_history; }
    MenuLabelButton* moreButton() const { return m_more; }
    QMenu* moreMenu() const { return m_menu; }
    // Fills the menu for the current state, as it is done when it opens.
    void buildMenu();

Q_SIGNALS:
    void copyExplanationRequested();

private:
    void toggleReadingMode();

    AppModel& m_model;
    Entry m_entry;
    QHBoxLayout* m_layout;
    QuietIconButton* m_enter;
    TextButton* m_return;
    QWidget* m_returnSpace;
    OneLineText* m_context;
    QLabel* m_position;
    QuietIconButton* m_previous;
    QuietIconButton* m_next;
    QuietIconButton* m_favorite;
    QuietIconButton* m_edit;
    QuietIconButton* m_history;
    MenuLabelButton* m_more;
    QMenu* m_menu;
};
