/*
 * Shows and edits one entry's personal note as a view over a NoteDraftMachine created for the
 * entry's id. Typing, input-method composition and the two conflict choices are passed to the
 * machine along with the model's shared draft cache, and each is followed by sync(), which redraws
 * the editor, the unsaved marker, the conflict block and the save button from the machine's state.
 * The card keeps the previous unsaved and conflict flags only to detect changes: unsavedChanged
 * fires on a change, and the latest-note disclosure is closed when a conflict first appears.
 * save() starts a save through the model, and whoever holds the card when it ends passes the
 * result to saveFinished().
 */
#include "ui/reading/NoteCard.h"

#include "app/AppModel.h"
#include "ui/common/ClickableDisclosure.h"
#include "ui/common/NoteEditor.h"
#include "ui/common/PlainText.h"
#include "ui/common/PlainToolTip.h"
#include "ui/common/SectionTitle.h"
#include "ui/common/SelectableText.h"
#include "ui/reading/ReadingButtons.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal cornerRadius = 9;

QString latestText(const QString& stored)
{
    // Used when the stored note is empty, so expanding the disclosure never shows a blank area.
    return stored.isEmpty() ? QStringLiteral("最新版本没有个人笔记。") : stored;
}

}

NoteCard::NoteCard(AppModel& model, const Entry& entry, QWidget* parent)
    : QWidget(parent), m_model(model), m_entry(entry), m_machine(entry.id)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);

    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    m_title = new SectionTitle(QStringLiteral("换我来说"), QStringLiteral("pencil.line"), m_header);
    m_marker = PlainText::label(QStringLiteral("尚未保存"), Fonts::system(10), Palette::Role::Rust, m_header);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_marker);
    layout->addWidget(m_header);

    m_editor = new NoteEditor(this);
    m_editor->setFixedHeight(editorHeight);
    m_editor->setAccessibleName(QStringLiteral("我的理解"));
    m_editor->setPlaceholder(QStringLiteral("如果讲给朋友听，你会怎么解释？"));
    layout->addWidget(m_editor);

    m_conflict = new QWidget(this);
    auto* conflict = new QVBoxLayout(m_conflict);
    conflict->setContentsMargins(0, 0, 0, 0);
    conflict->setSpacing(10);
    QLabel* notice = PlainText::label(QStringLiteral("词条中的理解已被更新，你的草稿仍保留在这里。"), Fonts::system(12),
                                      Palette::Role::Rust, m_conflict);
    notice->setWordWrap(true);
    conflict->addWidget(notice);
    m_latest = new ClickableDisclosure(m_conflict);
    m_latest->setLabel(PlainText::label(QStringLiteral("查看最新理解"), Fonts::system(12), Palette::Role::Ink));
    auto* latestHolder = new QWidget;
    auto* latestLayout = new QVBoxLayout(latestHolder);
    // The 8-pixel top margin separates the revealed note from the disclosure's label.
    latestLayout->setContentsMargins(0, 8, 0, 0);
    m_latestText = new SelectableText(Fonts::system(13), Palette::Role::Ink, 5, latestHolder);
    latestLayout->addWidget(m_latestText);
    m_latest->setContent(latestHolder);
    connect(m_latest, &ClickableDisclosure::expandedChanged, m_latest, &ClickableDisclosure::setExpanded);
    conflict->addWidget(m_latest);
    auto* choices = new QHBoxLayout;
    choices->setSpacing(8);
    m_useLatest = new BorderedButton(QStringLiteral("使用最新理解"), m_conflict);
    m_keepMine = new BorderedButton(QStringLiteral("保留我的草稿"), m_conflict);
    PlainToolTip::set(m_keepMine, QStringLiteral("核对后再次保存，将把你的草稿写入最新版本"));
    choices->addWidget(m_useLatest);
    choices->addWidget(m_keepMine);
    choices->addStretch(1);
    conflict->addLayout(choices);
    layout->addWidget(m_conflict);

    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(PlainText::label(QStringLiteral("写成自己的话，才算真正留下来。"), Fonts::system(10),
                                        Palette::Role::Secondary, this));
    saveRow->addStretch(1);
    m_save = new BorderedButton(QStringLiteral("保存理解"), this);
    saveRow->addWidget(m_save);
    layout->addLayout(saveRow);

    connect(m_editor, &NoteEditor::textEdited, this, [this](const QString& text) {
        // A keystroke hands only the text and the draft cache to the machine; the stored note is
        // not passed here.
        m_machine.edit(text, m_model.noteDrafts().cache());
        sync();
    });
    connect(m_editor, &NoteEditor::compositionChanged, this, [this](bool composing) {
        m_machine.setComposing(composing, stored(), m_model.noteDrafts().cache());
        sync();
    });
    connect(m_useLatest, &QAbstractButton::clicked, this, [this] {
        m_machine.useLatest(stored(), m_model.noteDrafts().cache());
        sync();
    });
    connect(m_keepMine, &QAbstractButton::clicked, this, [this] {
        m_machine.keepMine(stored(), m_model.noteDrafts().cache());
        sync();
    });
    connect(m_save, &QAbstractButton::clicked, this, &NoteCard::save);

    // Taken from the model before the first sync so the save button starts in the right state;
    // later changes arrive through setSaving().
    m_isSaving = model.isSaving();
    NoteDrafts& drafts = m_model.noteDrafts();
    // saveInFlight tells the machine that a save for this entry is still running, which happens
    // when a card is recreated before an earlier card's save has finished.
    m_machine.appear(stored(), drafts.cache(), drafts.saveInFlight(entry.id));
    // Seeded from the machine before sync(), so the first sync() does not emit unsavedChanged for
    // the starting state.
    m_wasUnsaved = m_machine.isUnsaved();
    sync();
}

NoteDraftMachine::Stored NoteCard::stored() const
{
    // Built fresh from m_entry on each call, so it always pairs the current revision with that
    // revision's note.
    return {m_entry.revision, m_entry.content.personalNote};
}

bool NoteCard::hasConflict() const
{
    return m_machine.hasConflict(stored());
}

void NoteCard::setEntry(const Entry& entry)
{
    // Compared before m_entry is overwritten; an update with the same revision skips
    // revisionChanged() and only resyncs the widgets.
    const bool newRevision = entry.revision != m_entry.revision;
    m_entry = entry;
    if (newRevision)
        m_machine.revisionChanged(stored(), m_model.noteDrafts().cache());
    sync();
}

void NoteCard::setReadingMode(bool readingMode)
{
    // Only the header row hides; the editor, the conflict block and the save row stay.
    m_header->setVisible(!readingMode);
}

void NoteCard::setSaving(bool isSaving)
{
    // A repeated value is ignored so it does not cost a full sync().
    if (isSaving == m_isSaving)
        return;
    m_isSaving = isSaving;
    sync();
}

void NoteCard::save()
{
    // What an input method is still composing belongs to the note being saved.
    m_editor->commitComposition();
    if (!m_machine.canSave(stored(), m_isSaving, inTrash()))
        return;
    // startSave() hands the draft to the model, which runs the save; its result returns through
    // saveFinished().
    m_model.saveNoteDraft(m_entry, m_machine.startSave());
}

void NoteCard::saveFinished(const NoteDraftMachine::Save& save, bool succeeded)
{
    // The machine gets the entry as the card sees it now, which may be a newer revision than the
    // one the save started from.
    m_machine.saveFinished(save, succeeded, stored(), m_model.noteDrafts().cache());
    sync();
}

void NoteCard::sync()
{
    // The editor's text is rewritten from the machine on every sync, so the machine, not the
    // editor, holds the note.
    m_editor->setText(m_machine.note());
    // An entry in the trash is read-only; canSave() below also receives inTrash().
    m_editor->setEditable(!inTrash());
    const bool unsaved = m_machine.isUnsaved();
    const bool conflict = hasConflict();
    m_marker->setVisible(unsaved);
    // The latest note is shown only in the conflict block: a long note costs nothing until then.
    if (conflict)
        m_latestText->setText(latestText(m_entry.content.personalNote));
    // Every new conflict starts with the latest note closed, whatever the user left open last time.
    if (conflict && !m_wasConflict)
        m_latest->setExpanded(false);
    // Updated on every sync, so the disclosure is closed only when a conflict goes from absent to
    // present.
    m_wasConflict = conflict;
    m_conflict->setVisible(conflict);
    m_save->setEnabled(m_machine.canSave(stored(), m_isSaving, inTrash()));
    // Emitted only on a change, so listeners such as the column's marker are not told the same
    // state twice.
    if (unsaved != m_wasUnsaved) {
        m_wasUnsaved = unsaved;
        Q_EMIT unsavedChanged(unsaved);
    }
}

void NoteCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // Filled without a pen; the card's child widgets draw on top of this rounded note-coloured
    // face.
    painter.fillPath(path, Palette::note());
}
