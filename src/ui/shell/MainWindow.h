#pragma once

#include <QMainWindow>
#include <QSize>

class AppModel;
class QSplitter;

// The main window "岚页": a splitter of three panes, the sidebar, the index column and the reading
// pane (the last two empty placeholders until their views are placed). Each pane sits in a slot that holds its width rules, so a view replaces a pane's content with
// `setPane()` and keeps them: the sidebar 200 to 240 pixels (218 at first), the index column 270 to
// 340 (314 at first), the reading pane at least 540; only the reading pane grows with the window, and
// no pane can be dragged shut.
//
// The first time it is shown (and again after it was closed) the window starts the library: the
// model's start-up, then its polling for outside changes; closing it stops polling.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    enum class Pane { Sidebar, Index, Reading };
    struct Widths {
        int minimum;
        int ideal;
        int maximum;
    };

    static constexpr QSize minimumContentSize{1080, 700};
    static constexpr QSize defaultSize{1340, 860};

    explicit MainWindow(AppModel& model, QWidget* parent = nullptr);
    ~MainWindow() override;

    static Widths widths(Pane pane);

    AppModel& model() const { return m_model; }
    QSplitter* splitter() const { return m_splitter; }
    // What the pane shows now.
    QWidget* pane(Pane pane) const;
    // Replaces what the pane shows; the old content is deleted later. The width rules stay.
    void setPane(Pane pane, QWidget* content);

    // The application is about to quit: the reading pane reports its position, then the model writes
    // the reading workspace to disk.
    void prepareForQuit();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* slot(Pane pane) const;
    void startLibrary();
    // Reading mode shows the reading pane alone.
    void followReadingMode();

    AppModel& m_model;
    QSplitter* m_splitter;
    bool m_running = false;
};
