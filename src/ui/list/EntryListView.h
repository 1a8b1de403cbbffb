#pragma once

#include "ui/list/EmptyTrashConfirmation.h"

#include <QPointer>
#include <QWidget>

class AppModel;
class IndexListView;
class MenuLabelButton;
class PathStrip;
class QLabel;
class QPushButton;
class QuietIconButton;
class SavePathChooser;
class SearchField;
class TextBlock;
class WorkingIndicator;

// The index column, between the sidebar and the reading pane. From the top: "概念索引" with the library
// actions menu and the new-entry button, the heading of the section, in the trash the button that
// empties it, in a reading collection its subtitle and the path strip, the search box, the number of
// matching entries with the mastery filter, and the list of loaded entries.
//
// Everything it shows comes from the model, and every action goes to the model; its own state is the
// focus of the search field and the open confirmation. Exports ask `chooser` where to save.
class EntryListView : public QWidget {
    Q_OBJECT

public:
    EntryListView(AppModel& model, SavePathChooser& chooser, QWidget* parent = nullptr);
    ~EntryListView() override;

    MenuLabelButton* actionsButton() const { return m_actions; }
    QuietIconButton* newEntryButton() const { return m_newEntry; }
    TextBlock* heading() const { return m_heading; }
    QPushButton* emptyTrashButton() const { return m_emptyTrash; }
    TextBlock* subtitle() const { return m_subtitle; }
    PathStrip* pathStrip() const { return m_strip; }
    SearchField* searchBox() const { return m_search; }
    QLabel* countLabel() const { return m_count; }
    MenuLabelButton* filterButton() const { return m_filter; }
    IndexListView* list() const { return m_list; }
    // "正在清空废纸篓…" and "正在导出…", shown while that work runs longer than a moment.
    WorkingIndicator* emptyingIndicator() const { return m_emptying; }
    WorkingIndicator* exportingIndicator() const { return m_exporting; }
    // The open "清空废纸篓？" question, if any.
    EmptyTrashConfirmation* confirmation() const { return m_confirmation; }

    // "正在查找…" or "12,345 个词条" / "个学习单元", in the current locale's number format.
    static QString countText(bool loading, qint64 total, bool inCollection);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildCountRow();
    void refresh();
    void refreshList();
    void focusSearch();
    void confirmEmptyTrash();

    AppModel& m_model;
    SavePathChooser& m_chooser;
    MenuLabelButton* m_actions = nullptr;
    QuietIconButton* m_newEntry = nullptr;
    TextBlock* m_heading = nullptr;
    QWidget* m_trashRow = nullptr;
    QPushButton* m_emptyTrash = nullptr;
    WorkingIndicator* m_emptying = nullptr;
    WorkingIndicator* m_exporting = nullptr;
    QWidget* m_subtitleRow = nullptr;
    TextBlock* m_subtitle = nullptr;
    QWidget* m_stripRow = nullptr;
    PathStrip* m_strip = nullptr;
    SearchField* m_search = nullptr;
    QWidget* m_countRow = nullptr;
    QLabel* m_count = nullptr;
    MenuLabelButton* m_filter = nullptr;
    IndexListView* m_list = nullptr;
    QWidget* m_emptySpace = nullptr;
    QPointer<EmptyTrashConfirmation> m_confirmation;
    bool m_listDirty = true;
};
