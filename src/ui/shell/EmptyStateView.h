#pragma once

#include <QWidget>

class LibrarySection;
class MossButton;
class QLabel;
class SymbolView;

// What the reading pane shows when there is nothing to read: a symbol and a title, a description and
// at most one action, centred.
class EmptyStateView : public QWidget {
    Q_OBJECT

public:
    enum class Action { None, ClearFilters, NewEntry };
    struct State {
        QString title;
        QString symbol;
        QString description;
        Action action = Action::None;
        QString actionTitle;
        friend bool operator==(const State&, const State&) = default;
    };

    // The state for a section, given the number of entries in the trash.
    static State stateFor(const LibrarySection& section, qint64 trashCount);

    explicit EmptyStateView(QWidget* parent = nullptr);

    void setState(const State& state);
    const State& state() const { return m_state; }
    // The action button (hidden when the state has none).
    MossButton* actionButton() const { return m_button; }

Q_SIGNALS:
    void actionTriggered(EmptyStateView::Action action);

private:
    State m_state;
    SymbolView* m_symbol;
    QLabel* m_title;
    QLabel* m_description;
    MossButton* m_button;
};
