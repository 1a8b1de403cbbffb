/*
 * Fills the reading pane's empty state. stateFor chooses title, symbol, description and optional
 * action from the section and the trash count. setState pushes a state into the widgets, and the
 * button reports the current state's action through actionTriggered.
 */
#include "ui/shell/EmptyStateView.h"

#include "app/LibrarySection.h"
#include "ui/common/MossButton.h"
#include "ui/common/PlainText.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/SymbolView.h"

#include <QLabel>
#include <QVBoxLayout>

EmptyStateView::State EmptyStateView::stateFor(const LibrarySection& section, qint64 trashCount)
{
    // In the trash, an empty pane means either nothing was deleted or the filters hide everything.
    // Example: trashCount 3 gives "没有匹配的词条" with ClearFilters; trashCount 0 gives the empty-trash
    // text with no action.
    if (section.kind() == LibrarySection::Kind::Trash) {
        if (trashCount <= 0)
            return {QStringLiteral("废纸篓是空的"), QStringLiteral("trash"), QStringLiteral("删除的词条会保留在这里，方便找回来。"),
                    Action::None, {}};
        return {QStringLiteral("没有匹配的词条"), QStringLiteral("trash"), QStringLiteral("试试其他关键词，或清除筛选条件。"),
                Action::ClearFilters, QStringLiteral("清除筛选")};
    }
    // Every section other than the trash gets the invitation to add an entry.
    return {QStringLiteral("给新概念留一个位置"), QStringLiteral("book.closed"),
            QStringLiteral("写下一句自己的解释，或者导入一段读过的笔记。"), Action::NewEntry, QStringLiteral("收录第一个概念")};
}

EmptyStateView::EmptyStateView(QWidget* parent) : QWidget(parent)
{
    m_symbol = new SymbolView(QString(), 44, Palette::Role::Secondary, Symbols::Weight::Light, this);
    m_title = PlainText::heading(QString(), Fonts::system(20, QFont::DemiBold), Palette::Role::Ink, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_description = PlainText::label(QString(), Fonts::system(13), Palette::Role::Secondary, this);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    m_button = new MossButton(QString(), this);
    // The action is read from m_state at click time, so it follows later setState calls.
    connect(m_button, &QPushButton::clicked, this, [this] { Q_EMIT actionTriggered(m_state.action); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(0);
    // The equal stretches above and below keep the block vertically centred.
    layout->addStretch(1);
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(m_description);
    layout->addSpacing(18);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void EmptyStateView::setState(const State& state)
{
    // An identical state returns early, so repeated calls rewrite no labels and send no
    // accessibility updates.
    if (state == m_state)
        return;
    m_state = state;
    m_symbol->setSymbol(state.symbol);
    PlainText::setText(m_title, state.title);
    PlainText::setText(m_description, state.description);
    m_button->setText(state.actionTitle);
    m_button->setAccessibleName(state.actionTitle);
    // The button is hidden rather than cleared for Action::None; its title is still set, empty in
    // that case.
    m_button->setVisible(state.action != Action::None);
    setAccessibleName(state.title);
    setAccessibleDescription(state.description);
}
