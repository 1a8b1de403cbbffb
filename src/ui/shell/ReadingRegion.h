#pragma once

#include "ui/shell/ShellViews.h"

#include <QPointer>
#include <QWidget>

class AppModel;
class EmptyStateView;
class LibrarySection;
class LoadingView;
class TextButton;
class QStackedLayout;

// The reading pane's place in the window. It shows the first that applies: the review pane in the
// review section (whatever is selected or loading), the reading pane of the selected entry, "正在打开词库…"
// while the list loads, else an empty state. In reading mode without a selected entry, "返回词库" in its
// top-left corner leads back to the library.
//
// The reading pane's place is made once, when an entry is first shown, and kept (hidden while
// something else is shown): it follows the selection itself and decides when the entry needs a new
// pane. The review pane is made anew each time the review section is entered.
class ReadingRegion : public QWidget {
    Q_OBJECT

public:
    enum class Content { Review, Entry, Loading, Empty };

    static Content choose(const LibrarySection& section, bool hasSelectedEntry, bool isLoading);
    static bool showsBackButton(bool readingMode, bool hasSelectedEntry);

    ReadingRegion(AppModel& model, const ShellViews& views, QWidget* parent = nullptr);
    ~ReadingRegion() override;

    Content content() const { return m_content; }
    // What the region shows now: the review pane, the reading pane, the loading view or the empty state.
    QWidget* current() const;
    TextButton* backButton() const { return m_back; }
    EmptyStateView* emptyState() const { return m_empty; }
    LoadingView* loadingView() const { return m_loading; }

    // Asks the reading pane to save its view state now (the application is quitting).
    void flush();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void showEntryPane();
    void retireReview();
    void showContent(QWidget* widget);

    AppModel& m_model;
    ShellViews m_views;
    QStackedLayout* m_stack;
    LoadingView* m_loading;
    EmptyStateView* m_empty;
    TextButton* m_back;
    QPointer<QWidget> m_review;
    QPointer<QWidget> m_entryPane;
    Content m_content = Content::Loading;
};
