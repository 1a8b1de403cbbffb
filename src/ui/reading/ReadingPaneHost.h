#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;
class EntryDetailView;

// The reading pane's place in the window: it shows the selected entry in an `EntryDetailView` whose
// identity is the section's storage key and the entry's id ("all:e12"). On every change of the model it
// works out that key again: the same key updates the pane in place; another key retires the old pane
// (its position is reported and saved) and builds a new one at its own remembered position. Nothing is
// shown in the review section (the review pane takes this place) or without a selected entry.
class ReadingPaneHost : public QWidget {
    Q_OBJECT

public:
    explicit ReadingPaneHost(AppModel& model, QWidget* parent = nullptr);
    ~ReadingPaneHost() override;

    // The pane shown now, if any.
    EntryDetailView* pane() const;
    // Saves the current pane's position (the application is about to quit).
    void reportPosition();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void retire();

    AppModel& m_model;
    QPointer<EntryDetailView> m_pane;
};
