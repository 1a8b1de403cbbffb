#pragma once

#include "ui/shell/ShellViews.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <optional>

class AppModel;
class QWidget;

// Presents the four sheets of the main window from the model's flags: raising a flag makes a new
// dialog, opened window-modal over the window; when it closes in any way its flag goes back to false
// and the dialog is deleted. One sheet at a time: a flag raised while another sheet is open waits until
// that one closes. Lowering a flag closes its sheet.
class SheetHost : public QObject {
    Q_OBJECT

public:
    // In the order they are presented when several flags wait.
    enum class Sheet { Editor, Import, Agent, History };

    // Sheets open over `anchor`'s window.
    SheetHost(AppModel& model, const ShellViews& views, QWidget* anchor);

    QDialog* current() const { return m_current; }
    std::optional<Sheet> currentSheet() const;

Q_SIGNALS:
    void opened(QDialog* sheet);
    // The sheet has closed and is about to be deleted; its flag is still set.
    void closing(QDialog* sheet);

private:
    bool isRaised(Sheet sheet) const;
    void lower(Sheet sheet);
    QDialog* make(Sheet sheet);
    void refresh();
    void finish(QDialog* sheet);

    AppModel& m_model;
    ShellViews m_views;
    QWidget* m_anchor;
    QPointer<QDialog> m_current;
    Sheet m_currentSheet = Sheet::Editor;
};
