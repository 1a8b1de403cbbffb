#pragma once

#include "ui/list/ConceptRowMetrics.h"
#include "ui/list/IndexListState.h"

#include <QListView>

#include <memory>

class ConceptRowDelegate;
class EntryListModel;

// The scrolling list of the index column: the loaded rows with their category headers, the buttons
// that step back or load more, the text of an empty list.
//
// It shows an `IndexListState` and reports what the user asks for; it never changes the model itself.
// After each state it brings the selected row into view, moving the list as little as possible (not at
// all when the row is visible): when the selection moved to a loaded row, and when the loaded rows
// changed while a loaded row is selected, except when a page was appended below them. Nothing else
// scrolls it: a reload of the same rows keeps the offset to the pixel.
class IndexListView : public QListView {
    Q_OBJECT

public:
    explicit IndexListView(QWidget* parent = nullptr);
    ~IndexListView() override;

    void setState(IndexListState state);
    const IndexListState& state() const;

    EntryListModel* listModel() const { return m_model; }
    ConceptRowDelegate* rowDelegate() const { return m_delegate; }
    const ConceptRowMetrics& metrics() const { return *m_metrics; }

Q_SIGNALS:
    void rowActivated(const QString& id);
    void previousRequested();
    void moreRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The item under `position` when that point takes clicks there.
    QModelIndex clickableAt(const QPoint& position) const;
    void activate(const QModelIndex& index);
    // The keyboard: Up and Down step over rows and page buttons, Page Up and Page Down go a screenful
    // of rows, Home and End to the first and last loaded row. A row reached is selected.
    void moveCurrent(int step);
    void makeCurrent(const QModelIndex& index);
    // The last loaded row (direction 1) or the first (-1).
    QModelIndex edgeRow(int direction) const;
    // The loaded row a screenful down (1) or up (-1) from the current item; the nearest edge row
    // when there is no current item.
    QModelIndex rowAPageAway(int direction) const;
    void syncSelection();

    std::unique_ptr<ConceptRowMetrics> m_metrics;
    EntryListModel* m_model;
    ConceptRowDelegate* m_delegate;
    QPersistentModelIndex m_pressed;
};
