#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class AppModel;
class QDialog;
class QWidget;

// The error alert "这次操作没有完成": shown while the model holds an error, with the error's text, "知道了"
// (also Escape) and "刷新词库". Every way of dismissing it clears the error; "刷新词库" then reloads the
// library.
//
// It opens over the sheet that is active when the error arrives (a failure of the sheet's own work would
// otherwise hide behind it), else over the main window. A new error while it is shown updates its text
// instead of stacking a second alert; if the sheet under it closes first, it is shown again over the
// main window.
class ErrorAlert : public QObject {
    Q_OBJECT

public:
    static QString title() { return QStringLiteral("这次操作没有完成"); }

    // The main window is `anchor`'s window.
    ErrorAlert(AppModel& model, QWidget* anchor);
    ~ErrorAlert() override;

    // The alert on screen, if any.
    QMessageBox* box() const { return m_box; }

    // Called when a sheet closes: an alert over it moves to the main window.
    void sheetClosing(QDialog* sheet);

private:
    void refresh();
    void open(QWidget* parent);
    void discard();

    AppModel& m_model;
    QWidget* m_anchor;
    QPointer<QMessageBox> m_box;
};
