#pragma once

#include <QStringList>
#include <QWidget>

class AppModel;
class CollectionListModel;
class NavRow;
class QLabel;
class QListView;
class QToolButton;
class QuietIconButton;
class SearchField;

// The window's left pane: the application's name and motto, the four library sections, the reading
// collections (caption with the import button, filter field, count and order menu, the scrolling list),
// the trash, a rule and the footer with the agent connection.
//
// It keeps no state of its own: it shows the model and changes it only by assigning the section, the
// collection filter and order, and the import and agent sheet flags. Only the collection list grows
// with the pane's height; everything under it stays at the bottom.
class SidebarView : public QWidget {
    Q_OBJECT

public:
    explicit SidebarView(AppModel& model, QWidget* parent = nullptr);

    // Parts for tests and for the window.
    const QList<NavRow*>& navRows() const { return m_navRows; }
    QuietIconButton* importButton() const { return m_importButton; }
    QuietIconButton* agentButton() const { return m_agentButton; }
    SearchField* filterField() const { return m_filter; }
    QLabel* countLabel() const { return m_count; }
    QToolButton* orderButton() const { return m_order; }
    QListView* collectionList() const { return m_list; }
    CollectionListModel* collectionModel() const { return m_collections; }
    QLabel* emptyLabel() const { return m_empty; }
    QWidget* footer() const { return m_footer; }

    // The collection list over `rows`, as the sidebar shows it (the view benchmark builds it alone).
    static QListView* newCollectionList(CollectionListModel* rows);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeNameRow();
    QWidget* makeCaptionRow();
    QWidget* makeCountRow();
    QWidget* makeList();
    QWidget* makeFooter();
    NavRow* nav(const QString& title, const QString& symbol, const class LibrarySection& section);

    void showCollections();
    void showFilter();
    void showOrder();
    void showSection();
    void scrollToCollection();

    AppModel& m_model;
    QList<NavRow*> m_navRows;
    QuietIconButton* m_importButton = nullptr;
    QuietIconButton* m_agentButton = nullptr;
    SearchField* m_filter = nullptr;
    QLabel* m_count = nullptr;
    QToolButton* m_order = nullptr;
    QListView* m_list = nullptr;
    CollectionListModel* m_collections = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_footer = nullptr;
    QStringList m_shownIDs;
};
