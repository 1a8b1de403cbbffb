#pragma once

#include "core/model/Entry.h"
#include "core/model/EntryDraft.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppModel;
class ClickableDisclosure;
class KindPicker;
class MossButton;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class RelationPicker;

// The sheet in which the user writes a new entry or a new version of an existing one: a window-modal
// dialog of 760 by 780 pixels, opened with `open()` over the main window.
//
// The sheet edits its own copy of the entry's content (the draft) and the aliases as one line. The
// draft is the only source of the saved text: a field writes its draft field only when the user edits
// it, and nothing is read back from the widgets at save time, so a text the widgets cannot show exactly
// (U+00A0, U+2028, CR LF, more than 32,767 characters) is saved as it was stored.
//
// "保存词条" is the default button: Return in a single-line field saves while saving is possible, and
// does nothing otherwise; in a multi-line field Return starts a new line. Escape and "取消" close the
// sheet without saving. A save that succeeds closes the sheet; a refused one leaves everything as typed
// (the model shows the refusal). A save still running when the sheet closes completes on its own.
class EntryEditor : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 760;
    static constexpr int sheetHeight = 780;
    static constexpr int headerPadding = 25;
    static constexpr int formPadding = 28;
    static constexpr int formSpacing = 22;
    static constexpr int rowSpacing = 18;
    static constexpr int groupSpacing = 18;
    static constexpr int groupTopPadding = 15;

    // `existing`: the entry to revise, or none for a new entry.
    EntryEditor(AppModel& model, std::optional<Entry> existing, QWidget* parent = nullptr);

    // The alias line split into aliases: pieces between commas (U+002C and U+FF0C), trimmed of white
    // space (not of line breaks), empty pieces dropped, order and repeats kept.
    static QStringList splitAliases(const QString& line);
    // The aliases the line means: while it is still the line the sheet opened with, the aliases the
    // sheet opened with (an alias may hold a comma, "1,000"); once edited, the split line.
    static QStringList aliasesToSave(const QString& line, const QString& initialLine, const QStringList& initialAliases);
    // Whether "保存词条" is enabled: the draft has its title and summary (the library's own rule; the
    // other rules are checked when the draft is stored), and no change is being saved.
    static bool canSave(const EntryDraft& draft, bool isSaving);

    const std::optional<Entry>& existing() const { return m_existing; }
    const EntryDraft& draft() const { return m_draft; }
    QString aliasLine() const { return m_aliasLine; }
    QPushButton* saveButton() const;
    QPushButton* cancelButton() const { return m_cancel; }
    RelationPicker* relationPicker() const { return m_picker; }
    // "更完整的解释" and "来源与原文".
    ClickableDisclosure* detailsGroup() const { return m_detailsGroup; }
    ClickableDisclosure* sourceGroup() const { return m_sourceGroup; }

    // What the save button does: hands the draft to the model; closes the sheet when that succeeds.
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A labelled single-line field bound to `text`.
    QWidget* field(const QString& label, QString& text, const QString& prompt);
    // A labelled multi-line field bound to `text`, its box `height` pixels high.
    QWidget* multiline(const QString& label, QString& text, const QString& prompt, int height);
    QWidget* pair(QWidget* first, QWidget* second);
    ClickableDisclosure* group(const QString& title, std::function<QWidget*()> content);
    QWidget* header();
    QWidget* form();
    void updateSaveButton();

    AppModel& m_model;
    const std::optional<Entry> m_existing;
    EntryDraft m_draft;
    QString m_aliasLine;
    const QString m_initialAliasLine;
    bool m_opened = false;

    MossButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QLineEdit* m_title = nullptr;
    RelationPicker* m_picker = nullptr;
    ClickableDisclosure* m_detailsGroup = nullptr;
    ClickableDisclosure* m_sourceGroup = nullptr;
};
