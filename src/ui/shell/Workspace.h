#pragma once

#include "ui/shell/ShellViews.h"

#include <QSize>
#include <QWidget>

class AppModel;
class ErrorAlert;
class ReadingRegion;
class SheetHost;
class QSplitter;
class ToastOverlay;

// The main window's content. Three panes side by side, the sidebar, the index column and the reading
// pane's region, each in a slot that keeps its width rules: the sidebar 200 to 240 pixels (218 at first),
// the index column 270 to 340 (314 at first), the reading pane at least 540; only the reading pane grows
// with the window, and no drag closes a pane. In reading mode the reading pane is shown alone (the other
// two keep their state, hidden).
//
// Over the panes: the toast; with them: the four sheets and the error alert. While shown it runs the
// library: the model's start-up once, then its polling for outside changes until `stop()`.
class Workspace : public QWidget {
    Q_OBJECT

public:
    enum class Pane { Sidebar, Index, Reading };
    struct Widths {
        int minimum;
        int ideal;
        int maximum;
    };

    static constexpr QSize minimumSize{1080, 700};

    static Widths widths(Pane pane);

    Workspace(AppModel& model, const ShellViews& views, QWidget* parent = nullptr);
    ~Workspace() override;

    AppModel& model() const { return m_model; }
    QSplitter* splitter() const { return m_splitter; }
    // What the pane shows now (for the reading pane: its region, unless replaced).
    QWidget* pane(Pane pane) const;
    // Replaces what the pane shows; the old content is deleted later. The width rules stay.
    void setPane(Pane pane, QWidget* content);
    // Splits `width` into the panes' first widths.
    void setInitialWidths(int width);

    // The reading pane's region; null once `setPane(Pane::Reading, …)` has replaced it.
    ReadingRegion* readingRegion() const;
    ToastOverlay* toast() const { return m_toast; }
    SheetHost* sheets() const { return m_sheets; }
    ErrorAlert* alert() const { return m_alert; }

    // Starts the library (start-up once per process, then polling); `stop()` ends the polling.
    void start();
    void stop();
    // Asks the views to save their view state now (the reading position): the application is quitting.
    void flushViewState();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* slot(Pane pane) const;
    void applyReadingMode();
    void logShownList();

    AppModel& m_model;
    QSplitter* m_splitter;
    ReadingRegion* m_region;
    ToastOverlay* m_toast;
    SheetHost* m_sheets;
    ErrorAlert* m_alert;
    bool m_running = false;
    QString m_loggedList;
};
