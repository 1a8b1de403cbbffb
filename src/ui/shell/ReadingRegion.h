#pragma once

#include "core/model/Entry.h"
#include "ui/shell/ShellViews.h"

#include <QPointer>
#include <QWidget>

#include <optional>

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
// The reading pane belongs to "sectionKey:id": another entry or another section makes a new pane with
// fresh view state; a newer revision of the same entry in the same section is handed to the pane it
// has. (A reading pane that keeps that identity itself is made once and handed every entry; see
// `ShellViews::entryPaneKeysItself`.) The review pane is made anew each time the review section is
// entered.
class ReadingRegion : public QWidget {
    Q_OBJECT

public:
    enum class Content { Review, Entry, Loading, Empty };

    static Content choose(const LibrarySection& section, bool hasSelectedEntry, bool isLoading);
    static QString entryKey(const QString& sectionKey, const QString& entryID);
    static bool showsBackButton(bool readingMode, bool hasSelectedEntry);

    ReadingRegion(AppModel& model, const ShellViews& views, QWidget* parent = nullptr);
    ~ReadingRegion() override;

    Content content() const { return m_content; }
    // What the region shows now: the review pane, the reading pane, the loading view or the empty state.
    QWidget* current() const;
    // "sectionKey:id" of the entry the reading pane shows; empty while none is shown.
    const QString& entryKey() const { return m_entryKey; }
    TextButton* backButton() const { return m_back; }
    EmptyStateView* emptyState() const { return m_empty; }
    LoadingView* loadingView() const { return m_loading; }

    // Asks the reading pane to save its view state now (the application is quitting).
    void flush();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void showEntry(const Entry& entry);
    void retireReview();
    void retireEntry();
    void showContent(QWidget* widget);

    AppModel& m_model;
    ShellViews m_views;
    QStackedLayout* m_stack;
    LoadingView* m_loading;
    EmptyStateView* m_empty;
    TextButton* m_back;
    QPointer<QWidget> m_review;
    QPointer<QWidget> m_entryPane;
    QString m_entryKey;
    std::optional<Entry> m_shownEntry;
    Content m_content = Content::Loading;
};
