/*
 * The import sheet. Text pasted or typed into the ImportEditor, or a chosen file, is parsed in the
 * background into a preview: a batch of notes or a backup archive. The next press of the footer
 * button imports it through the model. A chosen file is first tried as a backup: a backup is only
 * previewed and later imported from its path, and other files go into the editor as text. An edit
 * counter drops parse results for text changed meanwhile, and updateControls sets every control
 * again from the state fields after each change.
 */
#include "ui/tools/ImportView.h"

#include "app/AppModel.h"
#include "app/ImportText.h"
#include "app/NoteFile.h"
#include "app/OpenPathChooser.h"
#include "core/io/LibraryImport.h"
#include "core/support/DescribedError.h"
#include "ui/common/CappedScrollArea.h"
#include "ui/common/MossButton.h"
#include "ui/common/PlainText.h"
#include "ui/common/PointingHand.h"
#include "ui/common/RoundedPanel.h"
#include "ui/common/SelectableText.h"
#include "ui/common/SymbolLabel.h"
#include "ui/common/TextBlock.h"
#include "ui/common/WorkingIndicator.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/ThemeColors.h"
#include "ui/tools/ImportEditor.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace {

// How many titles the preview names before adding " 等".
constexpr qsizetype shownTitles = 8;
// A refusal that names many entries scrolls past this many lines.
constexpr int issueLines = 6;

// The height of `lines` lines of Chinese text in `font` (whose glyphs may come from a fallback font).
int heightOfLines(const QFont& font, int lines)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    document.setPlainText(QStringList(lines, QStringLiteral("词条")).join(QLatin1Char('\n')));
    // Rounded up so the last line of a capped issue is not clipped.
    return static_cast<int>(std::ceil(document.size().height()));
}

// What a chosen file turned out to be: a backup (previewed, never read whole) or note text.
struct ChosenFile {
    std::optional<ArchivePreview> backup;
    QString text;
};

ChosenFile readChosenFile(const QString& path)
{
    // A pipe or a device would block the backup reader for ever.
    requireRegularFile(path);
    try {
        // No preview means the file is not a backup, and it is read as notes at the end.
        if (std::optional<ArchivePreview> backup = LibraryImport::previewArchive(path))
            return {std::move(backup), {}};
    } catch (const FileSystemError&) {
        // File system errors pass through unchanged; only errors about the contents fall back to
        // text.
        throw;
    } catch (const DescribedError&) {
        // A damaged backup, or Markdown notes that begin with "{" ("{% raw %}"): the text decides, as
        // it does for pasted text. Near-JSON keeps the backup reader's error.
        const std::exception_ptr damaged = std::current_exception();
        QString text;
        try {
            text = readNoteFile(path);
        } catch (const DescribedError&) {
            // If the file cannot be read as notes either, the backup reader's error is the one
            // reported.
            std::rethrow_exception(damaged);
        }
        if (isJsonText(text))
            std::rethrow_exception(damaged);
        return {std::nullopt, text};
    }
    return {std::nullopt, readNoteFile(path)};
}

QLabel* smallText(const QString& text, int pixelSize, QWidget* parent)
{
    return PlainText::label(text, Fonts::system(pixelSize), Palette::Role::Secondary, parent);
}

QPushButton* standardButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // The button never becomes the dialog's default button when it has focus.
    button->setAutoDefault(false);
    button->setAccessibleName(text);
    setPointingHand(button);
    return button;
}

}

ImportView::ImportView(AppModel& model, OpenPathChooser& chooser, QWidget* parent)
    : QDialog(parent), m_model(model), m_chooser(chooser)
{
    setWindowTitle(QStringLiteral("导入阅读笔记"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(fixedSize);
    ThemeColors::applyWindowColors(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(20);

    // Header.
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(8);
    titles->addWidget(PlainText::heading(QStringLiteral("把读过的，留下来。"), Palette::heading(), Palette::Role::Ink, this));
    titles->addWidget(smallText(QStringLiteral("粘贴概念笔记，或选择 Markdown / JSON 文件。"), 12, this));
    header->addLayout(titles, 1);
    m_close = standardButton(QStringLiteral("关闭"), this);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(m_close, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    // Hint row.
    auto* hint = new QHBoxLayout;
    hint->setSpacing(12);
    m_choose = standardButton(QStringLiteral("选择文件"), this);
    m_choose->setIcon(Symbols::icon(QStringLiteral("doc.badge.plus"), Palette::Role::Ink));
    connect(m_choose, &QPushButton::clicked, this, &ImportView::chooseFile);
    hint->addWidget(m_choose);
    hint->addWidget(smallText(QStringLiteral("支持「## 词名」或「1. **词名**」，下一行写解释。"), 11, this), 1);
    layout->addLayout(hint);

    // The editor, or the card of a chosen backup file in its place.
    m_source = new QStackedWidget(this);
    m_source->setMinimumHeight(270);
    auto* editorPanel = new RoundedPanel(Palette::Role::Index, 8, m_source);
    editorPanel->setStroke(Palette::Role::Rule);
    auto* editorLayout = new QVBoxLayout(editorPanel);
    editorLayout->setContentsMargins(10, 10, 10, 10);
    m_editor = new ImportEditor(editorPanel);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(Fonts::monospace(13));
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAccessibleName(QStringLiteral("待导入的笔记"));
    m_editor->document()->setDocumentMargin(0);
    ThemeColors::bindForeground(m_editor, Palette::Role::Ink);
    editorLayout->addWidget(m_editor);
    m_source->addWidget(editorPanel);

    // Page 1 of m_source; updateControls shows it only when a backup file was chosen.
    m_fileCard = new RoundedPanel(Palette::Role::Index, 8, m_source);
    auto* card = new QVBoxLayout(m_fileCard);
    card->setContentsMargins(20, 20, 20, 20);
    card->setSpacing(14);
    card->addWidget(symbolLabel(QStringLiteral("doc.text"), QString(), Fonts::system(14, QFont::Medium),
                                Palette::Role::Ink, m_fileCard, &m_fileName));
    card->addWidget(smallText(QStringLiteral("备份已就绪，确认后将恢复词条内容。"), 12, m_fileCard));
    m_pasteInstead = standardButton(QStringLiteral("改为粘贴笔记"), m_fileCard);
    // Leaves the chosen backup: with path and archive cleared and the editor emptied, setText's
    // updateControls shows the editor again.
    connect(m_pasteInstead, &QPushButton::clicked, this, [this] {
        m_filePath.reset();
        m_fileArchive.reset();
        setText(QString());
    });
    card->addWidget(m_pasteInstead, 0, Qt::AlignLeft);
    card->addStretch(1);
    m_source->addWidget(m_fileCard);
    layout->addWidget(m_source, 1);

    // Problems of the sheet's own work.
    m_issueText = new SelectableText(Fonts::system(12), Palette::Role::Rust, 0);
    m_issueText->setFitsContent(true);
    m_issueText->setKeepsQuotesWhole(true);
    m_issueText->setContextMenuPolicy(Qt::NoContextMenu);
    // The issue area grows to six lines at most; a longer issue scrolls.
    m_issueArea = new CappedScrollArea(m_issueText, heightOfLines(m_issueText->font(), issueLines), this);
    layout->addWidget(m_issueArea);

    // The preview.
    m_previewBox = new RoundedPanel(Palette::Role::Selection, 8, this);
    auto* box = new QVBoxLayout(m_previewBox);
    box->setContentsMargins(15, 15, 15, 15);
    box->setSpacing(10);
    box->addWidget(symbolLabel(QStringLiteral("checkmark.circle"), QString(), Fonts::system(13, QFont::Medium),
                               Palette::Role::Accent, m_previewBox, &m_previewCount));
    m_previewTitles = new TextBlock({}, m_previewBox);
    m_previewTitles->setFont(Fonts::system(12));
    m_previewTitles->setColor(Palette::Role::Secondary);
    m_previewTitles->setLineSpacing(4);
    m_previewTitles->setMaximumLines(3);
    box->addWidget(m_previewTitles);
    m_previewUnread = new TextBlock({}, m_previewBox);
    m_previewUnread->setFont(Fonts::system(12));
    m_previewUnread->setColor(Palette::Role::Rust);
    box->addWidget(m_previewUnread);
    m_previewHint = new TextBlock({}, m_previewBox);
    m_previewHint->setFont(Fonts::system(11));
    m_previewHint->setColor(Palette::Role::Secondary);
    box->addWidget(m_previewHint);
    layout->addWidget(m_previewBox);

    // Footer.
    auto* footer = new QHBoxLayout;
    footer->addWidget(smallText(QStringLiteral("在本机解析和保存"), 10, this));
    footer->addStretch(1);
    m_importing = new WorkingIndicator(QStringLiteral("正在导入…"), this);
    m_importing->setContentsMargins(0, 0, 12, 0);
    footer->addWidget(m_importing);
    m_footer = new MossButton(QStringLiteral("预览词条"), this);
    // One button for both steps: with a preview it imports, otherwise it starts parsing.
    connect(m_footer, &QPushButton::clicked, this, [this] {
        if (hasPreview())
            importPreview();
        else
            preview();
    });
    footer->addWidget(m_footer);
    layout->addLayout(footer);

    // Programmatic fills raise this too; m_settingText filters them out, so only user edits clear
    // the preview, and changes that insert and remove nothing are ignored.
    connect(m_editor->document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (!m_settingText && (removed > 0 || added > 0))
            textEdited();
    });
    connect(m_editor, &ImportEditor::fillingChanged, this, &ImportView::fillingChanged);
    connect(&m_model, &AppModel::isSavingChanged, this, &ImportView::updateControls);
    connect(&m_model, &AppModel::workingChanged, this,
            [this] { m_importing->setWorking(m_model.isWorking(AppModel::Work::Importing)); });
    updateControls();
}

QStringList ImportView::nameFilters()
{
    return {QStringLiteral("笔记和备份 (*.json *.md *.markdown *.txt)"), QStringLiteral("JSON (*.json)"),
            QStringLiteral("Markdown (*.md *.markdown)"), QStringLiteral("纯文本 (*.txt)"),
            QStringLiteral("所有文件 (*)")};
}

QString ImportView::text()
{
    // The cached text is read again only after an edit marks it stale.
    if (m_textStale) {
        // Read back raw: the plain-text form would turn no-break spaces into spaces and line
        // separators into line breaks. Blocks are separated by U+2029.
        m_text = m_editor->document()->toRawText();
        // Two blocks "a" and "b" are read raw as "a", U+2029, "b" and become "a\nb".
        m_text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        m_textStale = false;
    }
    return m_text;
}

qint64 ImportView::count() const
{
    // A backup file's count comes from its preview, which holds no entries.
    if (m_fileArchive)
        return m_fileArchive->count;
    if (m_batch)
        return m_batch->entries.size();
    if (m_archive)
        return m_archive->entries.size();
    return 0;
}

QString ImportView::previewTitleLine() const
{
    QStringList titles;
    if (m_fileArchive) {
        titles = m_fileArchive->titles.mid(0, shownTitles);
    } else if (m_batch) {
        for (qsizetype i = 0; i < std::min(shownTitles, m_batch->entries.size()); ++i)
            titles.append(m_batch->entries.at(i).title);
    } else if (m_archive) {
        for (qsizetype i = 0; i < std::min(shownTitles, m_archive->entries.size()); ++i)
            titles.append(m_archive->entries.at(i).content.title);
    }
    QString line = titles.join(QStringLiteral("、"));
    // Twelve entries show eight titles joined with "、", then " 等".
    if (count() > shownTitles)
        line += QStringLiteral(" 等");
    return line;
}

void ImportView::preview()
{
    // The parse works on this copy; `edits` records which text it belongs to.
    const QString snapshot = text();
    const quint64 edits = m_edits;
    m_parsing = true;
    m_issue.reset();
    updateControls();
    m_model.background<ParsedImportText>(
        this, [snapshot] { return parseImportText(snapshot); },
        [this, edits](Outcome<ParsedImportText> outcome) {
            if (!outcome.succeeded()) {
                m_issue = outcome.error;
            } else if (edits == m_edits) {
                m_batch = std::move(outcome.value->batch);
                m_archive = std::move(outcome.value->archive);
                m_unread = std::move(outcome.value->unread);
            }
            m_parsing = false;
            updateControls();
        });
}

void ImportView::chooseFile()
{
    QPointer<ImportView> sheet(this);
    // The QPointer covers a sheet closed while the chooser is open; a cancel gives no path and
    // nothing happens.
    m_chooser.chooseOpenPath(nameFilters(), [sheet](std::optional<QString> path) {
        if (sheet && path)
            sheet->readFile(*path);
    });
}

void ImportView::readFile(const QString& path)
{
    // Every earlier preview, issue and chosen file is cleared before the new file is read.
    m_parsing = true;
    m_issue.reset();
    m_batch.reset();
    m_archive.reset();
    m_unread.clear();
    m_fileArchive.reset();
    m_filePath.reset();
    updateControls();
    m_model.background<ChosenFile>(this, [path] { return readChosenFile(path); },
                                   [this, path](Outcome<ChosenFile> outcome) {
                                       if (!outcome.succeeded()) {
                                           m_issue = outcome.error;
                                       } else if (outcome.value->backup) {
                                           m_filePath = path;
                                           m_fileArchive = std::move(outcome.value->backup);
                                       } else {
                                           // Note text goes into the editor, which clears parsed
                                           // state; the user previews it next.
                                           setText(outcome.value->text);
                                       }
                                       // Still reading while a large text goes into the editor.
                                       m_parsing = m_settingText;
                                       updateControls();
                                   });
}

void ImportView::importPreview()
{
    QPointer<ImportView> sheet(this);
    // The sheet closes only on a stored import.
    const auto done = [sheet](bool stored) {
        if (stored && sheet)
            sheet->accept();
    };
    // A chosen backup file is imported from its path first, then a parsed archive, then a batch.
    if (m_fileArchive && m_filePath)
        m_model.importArchiveFile(*m_filePath, done);
    else if (m_archive)
        m_model.importArchive(*m_archive, done);
    else if (m_batch)
        m_model.importBatch(*m_batch, done);
}

void ImportView::setText(const QString& text)
{
    m_text = text;
    m_textStale = false;
    // Stays true while the editor fills in pieces, so contentsChange is ignored until
    // fillingChanged(false).
    m_settingText = true;
    m_editor->fill(text);
    // Small text is in before fill returns, so this becomes false at once.
    m_settingText = m_editor->isFilling();
    clearParsedText();
    m_hasText = hasText();
    updateControls();
}

void ImportView::fillingChanged(bool filling)
{
    // The end of a programmatic fill also ends the reading state left by readFile.
    if (!filling && m_settingText) {
        m_settingText = false;
        m_parsing = false;
    }
    m_hasText = hasText();
    updateControls();
}

void ImportView::textEdited()
{
    m_textStale = true;
    // Only a cleared preview or issue, or a change between blank and non-blank, redraws the
    // controls; other keystrokes skip updateControls.
    const bool hadPreview = m_batch || m_archive || m_issue;
    clearParsedText();
    const bool had = m_hasText;
    m_hasText = hasText();
    if (hadPreview || had != m_hasText)
        updateControls();
}

void ImportView::clearParsedText()
{
    // Bumping the counter makes any parse still running discard its result.
    ++m_edits;
    m_batch.reset();
    m_archive.reset();
    m_unread.clear();
    m_issue.reset();
}

bool ImportView::hasText() const
{
    // From the top to the first character that is not white space: no copy of the text.
    const QTextDocument* document = m_editor->document();
    const int end = document->characterCount();
    // Stops at the first non-space character, so text that starts with content costs one check.
    for (int position = 0; position < end; ++position) {
        if (!document->characterAt(position).isSpace())
            return true;
    }
    return false;
}

void ImportView::updateControls()
{
    const bool saving = m_model.isSaving();
    m_choose->setText(m_parsing ? QStringLiteral("正在读取…") : QStringLiteral("选择文件"));
    // Choosing is blocked while reading, saving or filling.
    m_choose->setEnabled(!m_parsing && !saving && !m_editor->isFilling());
    m_editor->setEnabled(!m_parsing && !saving);
    m_pasteInstead->setEnabled(!saving);

    // The file card needs both a path and a previewed backup.
    const bool fileChosen = m_filePath && m_fileArchive;
    if (fileChosen)
        PlainText::setText(m_fileName, QFileInfo(*m_filePath).fileName());
    m_source->setCurrentIndex(fileChosen ? 1 : 0);

    m_issueText->setText(m_issue.value_or(QString()));
    m_issueArea->setVisible(m_issue.has_value());

    m_previewBox->setVisible(hasPreview());
    if (hasPreview()) {
        PlainText::setText(m_previewCount, QStringLiteral("识别到 ") + QString::number(count()) + QStringLiteral(" 个词条"));
        m_previewTitles->setText(previewTitleLine());
        m_previewUnread->setText(m_unread);
        m_previewUnread->setVisible(!m_unread.isEmpty());
        // The hint depends on whether the preview is a backup or a batch of notes.
        m_previewHint->setText(m_archive || m_fileArchive
                                   ? QStringLiteral("将恢复备份中的词条内容。已有 ID 保留，词名冲突时整批取消。")
                                   : QStringLiteral("将保留原有顺序建立阅读集。重复词名会跳过，已有内容会保留。"));
        m_footer->setText(saving ? QStringLiteral("正在收录…") : QStringLiteral("收录到岚页"));
        m_footer->setEnabled(!saving);
    } else {
        // A large text takes seconds to go into the editor: say so, as "选择文件" does.
        if (m_editor->isFilling())
            m_footer->setText(QStringLiteral("正在读取…"));
        else
            m_footer->setText(m_parsing ? QStringLiteral("正在识别…") : QStringLiteral("预览词条"));
        // Previewing needs non-blank text and no read or fill in progress.
        m_footer->setEnabled(m_hasText && !m_parsing && !m_editor->isFilling());
    }
    // The accessible name follows the changing label.
    m_footer->setAccessibleName(m_footer->text());
    // The label's width changes with its text, so the layout is asked to measure again.
    m_footer->updateGeometry();
}
