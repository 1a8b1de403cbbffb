#pragma once

#include "core/model/ChangeRecord.h"

#include <QDialog>
#include <QList>

class AppModel;
class QPushButton;
class QScrollArea;
class QTimer;
class QStackedWidget;
class QVBoxLayout;
class TextBlock;

// The change history of the selected entry: its newest 50 changes, newest first, each with its
// version, what happened, who did it, the explanation as it then stood and when; every version but the
// current one can be restored ("还原到这一版"), which keeps the review state.
//
// A sheet: open it window-modal with `open()`. "完成" and Escape reject it; a stored revert accepts it
// and posts a toast. The history is read once, in the background, when the sheet is first shown; a
// failed read goes to the model's error. Rows are made as they scroll into view.
class HistoryView : public QDialog {
    Q_OBJECT

public:
    static constexpr int historyLimit = 50;
    static constexpr QSize fixedSize{650, 620};

    explicit HistoryView(AppModel& model, QWidget* parent = nullptr);

    // The label shown for a history action: the known actions in words, any other as it is.
    static QString actionLabel(const QString& action);
    // The actor shown: "Agent" for the agent server ("mcp"), any other as stored.
    static QString actorLabel(const QString& actor);
    // A change time (seconds since 1970) in local time: the current locale's date with the month
    // abbreviated, then its short time without seconds.
    static QString timeLabel(double timestamp);

    bool isLoading() const { return m_loading; }
    const QList<ChangeRecord>& records() const { return m_records; }
    // The restore buttons of the rows made so far, in list order.
    QList<QPushButton*> revertButtons() const;
    QPushButton* doneButton() const { return m_done; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void showRecords(const QList<ChangeRecord>& records);
    // Makes the next rows when the end of the list is in view.
    void showMoreRows();
    QWidget* recordBlock(const ChangeRecord& record, QWidget* parent);
    void revert(const ChangeRecord& record);
    void updateHeader();
    void updateButtons();

    AppModel& m_model;
    bool m_loadStarted = false;
    bool m_loading = true;
    QList<ChangeRecord> m_records;

    TextBlock* m_subtitle;
    QPushButton* m_done;
    QStackedWidget* m_body;
    QScrollArea* m_scroll;
    QTimer* m_moreRows;
    QVBoxLayout* m_list;
    QList<std::pair<QPushButton*, qint64>> m_revertButtons;
};
