/*
 * Builds the sheet for writing or revising an entry and keeps its draft in step with the user's
 * edits. The constructor assembles a header with the cancel and save buttons, a divider, and a
 * scroll area holding the form. field and multiline bind each widget to one QString inside m_draft
 * (or to m_aliasLine) through a pointer; every edit writes that string and re-runs
 * updateSaveButton, which also runs when the model's saving flag changes. save commits any
 * input-method text, turns the alias line into aliases and hands the draft to the model, whose
 * callback closes the sheet. The two collapsible groups build their fields only when first opened.
 */
#include "ui/editor/EntryEditor.h"

#include "app/AppModel.h"
#include "core/support/TextRules.h"
#include "ui/common/ClickableDisclosure.h"
#include "ui/common/MossButton.h"
#include "ui/common/NoteEditor.h"
#include "ui/common/PlainText.h"
#include "ui/common/PointingHand.h"
#include "ui/common/RuleLine.h"
#include "ui/common/ThinScrollBar.h"
#include "ui/editor/EditorFields.h"
#include "ui/editor/KindPicker.h"
#include "ui/editor/RelationPicker.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeColors.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int subtitleFontSize = 12;
constexpr int titleSpacing = 7;
constexpr int groupLabelFontSize = 13;

const QString saveText = QStringLiteral("保存词条");
const QString savingText = QStringLiteral("正在保存…");

// The content of a new entry.
EntryDraft blankDraft()
{
    EntryDraft draft;
    // The defaults for a new entry; a revised entry starts from its stored content instead.
    draft.category = QStringLiteral("未分类");
    draft.kind = EntryKind::Concept;
    draft.sourceTitle = QStringLiteral("手动收录");
    return draft;
}

QVBoxLayout* stack(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}

EntryEditor::EntryEditor(AppModel& model, std::optional<Entry> existing, QWidget* parent)
    : QDialog(parent),
      m_model(model),
      m_existing(std::move(existing)),
      m_draft(m_existing ? m_existing->content : blankDraft()),
      m_aliasLine(m_existing ? m_existing->content.aliases.join(QStringLiteral(", ")) : QString()),
      m_initialAliasLine(m_aliasLine)
{
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetWidth, sheetHeight);
    setWindowTitle(m_existing ? QStringLiteral("给理解一个新版本") : QStringLiteral("收录一个新概念"));
    ThemeColors::applyWindowColors(this);

    auto* layout = stack(this, 0);
    // header() must run before the updateSaveButton call below, since it creates m_save.
    layout->addWidget(header());
    layout->addWidget(new RuleLine);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBar(new ThinScrollBar(Qt::Vertical));
    // With the bar always shown, the viewport width stays the same whether or not the form
    // overflows, so the form does not re-lay out as content grows.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(form());
    // Stretch 1 gives the scroll area all the height the fixed-size sheet has left under the
    // header and the divider.
    layout->addWidget(scroll, 1);

    connect(&m_model, &AppModel::isSavingChanged, this, &EntryEditor::updateSaveButton);
    // Sets the initial label and enabled state; afterwards only edits and the model's saving
    // signal update it.
    updateSaveButton();
}

void EntryEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The sheet opens with the caret in the title field.
    if (!event->spontaneous() && !m_opened) {
        m_opened = true;
        m_title->setFocus();
    }
}

QStringList EntryEditor::splitAliases(const QString& line)
{
    QStringList aliases;
    qsizetype start = 0;
    // The loop runs to i == size so the piece after the last comma is taken too. For "a, b，,c" it
    // yields "a" at the first comma, "b" at the full-width comma, an empty piece (dropped) at the
    // next comma and "c" at the end; an empty line gives an empty list.
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line.at(i) != u',' && line.at(i) != u'\uFF0C')
            continue;
        const QString alias = TextRules::trimmedWhiteSpace(line.sliced(start, i - start));
        if (!alias.isEmpty())
            aliases.append(alias);
        start = i + 1;
    }
    return aliases;
}

QStringList EntryEditor::aliasesToSave(const QString& line, const QString& initialLine, const QStringList& initialAliases)
{
    // Joining with ", " and splitting again would break an alias that holds a comma: an untouched line
    // keeps the aliases as they were.
    if (line == initialLine)
        return initialAliases;
    return splitAliases(line);
}

bool EntryEditor::canSave(const EntryDraft& draft, bool isSaving)
{
    return draft.hasTitleAndSummary() && !isSaving;
}

QPushButton* EntryEditor::saveButton() const
{
    return m_save;
}

void EntryEditor::save()
{
    if (!canSave(m_draft, m_model.isSaving()))
        return;
    // What an input method is still composing belongs to the text being saved.
    QGuiApplication::inputMethod()->commit();
    // The commit can deliver the composed text through the fields' edit signals, which update
    // m_draft, so the rule is checked again against the draft as it stands after the commit.
    if (!canSave(m_draft, m_model.isSaving()))
        return;
    // Aliases are worked out only here, from the line as last edited.
    m_draft.aliases = aliasesToSave(m_aliasLine, m_initialAliasLine,
                                    m_existing ? m_existing->content.aliases : QStringList());
    // The save may finish after the sheet is gone; the QPointer then reads null and the callback
    // does nothing to it.
    QPointer<EntryEditor> sheet(this);
    m_model.saveDraft(m_draft, m_existing, [sheet](bool saved) {
        // Only this sheet closes, and only while it is still open: a sheet closed during the save, and
        // any sheet opened after it, stay as they are.
        if (saved && sheet && sheet->isVisible())
            sheet->accept();
    });
}

void EntryEditor::updateSaveButton()
{
    const QString text = m_model.isSaving() ? savingText : saveText;
    // The text is set only when it differs; updateGeometry lets the header re-lay out for the new
    // label's width.
    if (m_save->text() != text) {
        m_save->setText(text);
        m_save->setAccessibleName(text);
        m_save->updateGeometry();
    }
    // Recomputed on every call, since both the draft and the model's saving state can change the
    // answer.
    m_save->setEnabled(canSave(m_draft, m_model.isSaving()));
}

QWidget* EntryEditor::header()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(headerPadding, headerPadding, headerPadding, headerPadding);

    auto* titles = new QWidget;
    auto* titleStack = stack(titles, titleSpacing);
    const bool revising = m_existing.has_value();
    titleStack->addWidget(PlainText::heading(revising ? QStringLiteral("给理解一个新版本") : QStringLiteral("收录一个新概念"),
                                           Palette::heading(), Palette::Role::Ink));
    titleStack->addWidget(PlainText::label(revising ? QStringLiteral("这次修改会保留在变更历史里。")
                                                    : QStringLiteral("先写一句大白话，其他细节可以慢慢补。"),
                                           Fonts::system(subtitleFontSize), Palette::Role::Secondary));
    row->addWidget(titles, 0, Qt::AlignVCenter);
    row->addStretch(1);

    m_cancel = new QPushButton(QStringLiteral("取消"));
    // Not auto-default, so a focused "取消" never becomes the default button and Return still goes
    // to save.
    m_cancel->setAutoDefault(false);
    m_cancel->setDefault(false);
    setPointingHand(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);

    m_save = new MossButton(saveText);
    // As the dialog's default button, it receives Return from single-line fields; while it is
    // disabled, Return does nothing.
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &EntryEditor::save);
    row->addWidget(m_save, 0, Qt::AlignVCenter);
    return header;
}

QWidget* EntryEditor::field(const QString& label, QString& text, const QString& prompt)
{
    auto* box = new LineFieldBox(prompt);
    QLineEdit* edit = box->lineEdit();
    edit->setText(text);
    // setText leaves the cursor at the end; moving it to 0 shows the start of a long text.
    edit->setCursorPosition(0);
    edit->setAccessibleName(label);
    // The pointer targets a member of this sheet, and the connection's context is the sheet, so
    // the lambda never outlives the string it writes.
    QString* bound = &text;
    // textEdited is emitted only for user edits, not for the setText above, so filling the field
    // does not write back into the draft.
    connect(edit, &QLineEdit::textEdited, this, [this, bound](const QString& edited) {
        *bound = edited;
        updateSaveButton();
    });
    return EditorFields::labelled(label, box);
}

QWidget* EntryEditor::multiline(const QString& label, QString& text, const QString& prompt, int height)
{
    auto* box = new TextFieldBox(prompt, height);
    NoteEditor* editor = box->editor();
    editor->setText(text);
    editor->setAccessibleName(label);
    QString* bound = &text;
    connect(editor, &NoteEditor::textEdited, this, [this, bound](const QString& edited) {
        *bound = edited;
        updateSaveButton();
    });
    return EditorFields::labelled(label, box);
}

QWidget* EntryEditor::pair(QWidget* first, QWidget* second)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowSpacing);
    // Equal stretch splits the row's width evenly; AlignTop keeps a shorter column at the top
    // instead of centring it.
    layout->addWidget(first, 1, Qt::AlignTop);
    layout->addWidget(second, 1, Qt::AlignTop);
    return row;
}

ClickableDisclosure* EntryEditor::group(const QString& title, std::function<QWidget*()> content)
{
    auto* group = new ClickableDisclosure;
    group->setLabel(PlainText::label(title, Fonts::system(groupLabelFontSize), Palette::Role::Ink));
    group->header()->setAccessibleName(title);
    // Built when first opened: a collapsed group lays out none of its (possibly long) texts.
    group->setContentFactory([content = std::move(content)] {
        QWidget* inner = content();
        auto* padded = new QWidget;
        auto* layout = stack(padded, 0);
        layout->setContentsMargins(0, groupTopPadding, 0, 0);
        layout->addWidget(inner);
        return padded;
    });
    return group;
}

QWidget* EntryEditor::form()
{
    auto* form = new QWidget;
    auto* layout = stack(form, formSpacing);
    layout->setContentsMargins(formPadding, formPadding, formPadding, formPadding);

    QWidget* title = field(QStringLiteral("概念名称"), m_draft.title, QStringLiteral("例如：残差流"));
    // The labelled stack holds just one line edit, the one in the title's LineFieldBox, so
    // findChild finds it.
    m_title = title->findChild<QLineEdit*>();
    layout->addWidget(pair(title, field(QStringLiteral("英文名称"), m_draft.english, QStringLiteral("Residual Stream"))));
    layout->addWidget(multiline(QStringLiteral("一句话懂了"), m_draft.summary, QStringLiteral("用最直白的话解释这个概念。"), 65));
    layout->addWidget(multiline(QStringLiteral("打个比方"), m_draft.analogy, QStringLiteral("什么生活中的例子能帮你理解它？"), 95));
    layout->addWidget(pair(field(QStringLiteral("分类"), m_draft.category, QStringLiteral("例如：模型内部")),
                           field(QStringLiteral("同义词 / 别名"), m_aliasLine, QStringLiteral("用逗号分开；不同概念请建立关联"))));

    auto* kind = new KindPicker(m_draft.kind);
    // The picker emits kindEdited only when the user picks a different kind, so the draft changes
    // only then.
    connect(kind, &KindPicker::kindEdited, this, [this](EntryKind edited) { m_draft.kind = edited; });
    layout->addWidget(kind);

    m_picker = new RelationPicker(m_model, m_draft);
    layout->addWidget(m_picker);

    // These fields bind to m_draft when the group first opens, so they show whatever the draft
    // holds at that moment.
    m_detailsGroup = group(QStringLiteral("更完整的解释"), [this] {
        auto* content = new QWidget;
        auto* inner = stack(content, groupSpacing);
        inner->addWidget(multiline(QStringLiteral("再深一层"), m_draft.details, QStringLiteral("补充准确含义和必要细节。"), 95));
        inner->addWidget(multiline(QStringLiteral("比喻的边界"), m_draft.caveat, QStringLiteral("这个比方在什么地方不成立？"), 75));
        return content;
    });
    layout->addWidget(m_detailsGroup);

    m_sourceGroup = group(QStringLiteral("来源与原文"), [this] {
        auto* content = new QWidget;
        auto* inner = stack(content, groupSpacing);
        inner->addWidget(field(QStringLiteral("来源名称"), m_draft.sourceTitle, QStringLiteral("文章标题，或你的笔记名称")));
        inner->addWidget(field(QStringLiteral("来源链接"), m_draft.sourceURL, QStringLiteral("https://…")));
        inner->addWidget(multiline(QStringLiteral("原文或笔记摘录"), m_draft.sourceExcerpt, QStringLiteral("保留当时遇到这个概念的语境。"), 100));
        return content;
    });
    layout->addWidget(m_sourceGroup);

    layout->addWidget(multiline(QStringLiteral("我自己的理解"), m_draft.personalNote, QStringLiteral("讲给别人听时，我会这样说……"), 85));
    // The stretch keeps the fields at the top when the form is shorter than the viewport.
    layout->addStretch(1);
    return form;
}
