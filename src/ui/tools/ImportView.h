#pragma once

#include "core/model/ArchivePreview.h"
#include "core/model/ImportBatch.h"
#include "core/model/LibraryArchive.h"

#include <QDialog>
#include <QString>

#include <optional>

class AppModel;
class CappedScrollArea;
class MossButton;
class OpenPathChooser;
class QLabel;
class ImportEditor;
class QPushButton;
class QStackedWidget;
class SelectableText;
class TextBlock;
class WorkingIndicator;

// The import sheet: reading notes (Markdown or JSON) pasted into its editor or read from a chosen file,
// and whole-library backups, pasted or chosen as a file. Nothing is stored before the user has seen a
// preview (how many entries, the first titles); "收录到岚页" hands it to the model.
//
// A sheet: open it window-modal with `open()`. "关闭" and Escape reject it; a successful import accepts
// it. Reading files, parsing and previewing run in the background with the sheet as receiver, so a
// closed sheet drops their results.
//
// The text is the sheet's own string: a file's content goes into it and into the editor. After the
// user edits, it is rebuilt from the editor only when a preview starts, read back raw, so that
// no-break spaces and line separators reach the parser unchanged. Nothing per keystroke copies the text.
class ImportView : public QDialog {
    Q_OBJECT

public:
    static constexpr QSize fixedSize{720, 700};

    ImportView(AppModel& model, OpenPathChooser& chooser, QWidget* parent = nullptr);

    // The file types the open panel offers.
    static QStringList nameFilters();

    // Opens the chooser; a chosen backup file is previewed, any other file is read into the editor.
    void chooseFile();
    // Parses the text in the background.
    void preview();
    // Hands the preview to the model; closes the sheet when it was stored.
    void importPreview();

    // State, for the views' tests.
    QString text();
    const std::optional<ImportBatch>& batch() const { return m_batch; }
    const std::optional<LibraryArchive>& archive() const { return m_archive; }
    const std::optional<ArchivePreview>& fileArchive() const { return m_fileArchive; }
    const std::optional<QString>& filePath() const { return m_filePath; }
    const std::optional<QString>& issue() const { return m_issue; }
    // What the preview says of note lines that were not read; empty when every line was.
    const QString& unread() const { return m_unread; }
    bool isParsing() const { return m_parsing; }
    bool hasPreview() const { return m_batch || m_archive || m_fileArchive; }
    qint64 count() const;
    QString previewTitleLine() const;

    // Parts, for the views' tests.
    ImportEditor* editor() const { return m_editor; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* pasteInsteadButton() const { return m_pasteInstead; }
    QPushButton* closeButton() const { return m_close; }
    MossButton* footerButton() const { return m_footer; }
    // "正在导入…", while an import runs longer than a moment.
    WorkingIndicator* importingIndicator() const { return m_importing; }
    QWidget* fileCard() const { return m_fileCard; }
    QWidget* previewBox() const { return m_previewBox; }
    TextBlock* previewTitles() const { return m_previewTitles; }
    TextBlock* previewUnread() const { return m_previewUnread; }
    CappedScrollArea* issueArea() const { return m_issueArea; }

private:
    void readFile(const QString& path);
    // Puts `text` into the sheet and the editor (a file's content, or empty); a large text reaches the
    // editor over several turns of the event loop.
    void setText(const QString& text);
    void fillingChanged(bool filling);
    void textEdited();
    void clearParsedText();
    bool hasText() const;
    void updateControls();

    AppModel& m_model;
    OpenPathChooser& m_chooser;

    QString m_text;
    // The editor holds changes that `m_text` does not have yet.
    bool m_textStale = false;
    // Raised by every change of the text; a parse result applies only when it is unchanged.
    quint64 m_edits = 0;
    // The editor is being filled with `m_text`: its changes are not edits.
    bool m_settingText = false;
    bool m_hasText = false;
    std::optional<ImportBatch> m_batch;
    std::optional<LibraryArchive> m_archive;
    std::optional<ArchivePreview> m_fileArchive;
    std::optional<QString> m_filePath;
    std::optional<QString> m_issue;
    QString m_unread;
    bool m_parsing = false;

    QPushButton* m_close;
    QPushButton* m_choose;
    QStackedWidget* m_source;
    ImportEditor* m_editor;
    QWidget* m_fileCard;
    QLabel* m_fileName;
    QPushButton* m_pasteInstead;
    SelectableText* m_issueText;
    CappedScrollArea* m_issueArea;
    QWidget* m_previewBox;
    QLabel* m_previewCount;
    TextBlock* m_previewTitles;
    TextBlock* m_previewUnread;
    TextBlock* m_previewHint;
    MossButton* m_footer;
    WorkingIndicator* m_importing;
};
