/*
 * Builds a one-row header for the selected entry. The constructor creates every control once, in
 * on-screen order, and wires each button either to the model or to the private toggle. refresh()
 * then sets visibility, enabled state and labels from the model and from the bar's own copy of the
 * entry. Both refresh() and buildMenu() ask headerActions(readingMode, inTrash), so the bar and
 * the more-actions menu agree on where each action lives. The menu has no fixed items: it is
 * cleared and rebuilt each time it is about to open. The bar does not watch the model itself, so
 * callers must call refresh() or setEntry() after reading mode, collection, position or selection
 * change.
 */
#include "ui/reading/EntryHeaderBar.h"

#include "app/AppModel.h"
#include "ui/common/Commands.h"
#include "ui/common/MenuLabelButton.h"
#include "ui/common/OneLineText.h"
#include "ui/common/PlainText.h"
#include "ui/common/PlainToolTip.h"
#include "ui/common/QuietIconButton.h"
#include "ui/common/TextButton.h"
#include "ui/reading/ColumnBlocks.h"
#include "ui/reading/HeaderActions.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/ThemeColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace {

// A space that grows, but never below `minimum` pixels.
QWidget* flexibleSpace(int minimum, QWidget* parent)
{
    auto* space = new QWidget(parent);
    space->setMinimumWidth(minimum);
    // Expanding width makes the layout give leftover room to these spaces rather than to the
    // buttons, and the minimum width keeps them from shrinking to nothing when the bar is narrow.
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    return space;
}

}

EntryHeaderBar::EntryHeaderBar(AppModel& model, const Entry& entry, QWidget* parent)
    : QWidget(parent), m_model(model), m_entry(entry)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(spacing);

    // Made in the order they are seen: screen readers read the bar's children in that order.
    m_enter = new QuietIconButton(QStringLiteral("book"),
                                  Commands::withShortcut(Commands::title(Commands::Id::ToggleReadingMode), Commands::Id::ToggleReadingMode), false, this);
    m_return = new TextButton(QStringLiteral("返回词库"), Fonts::system(12), Palette::Role::Secondary, this);
    m_return->setSymbol(QStringLiteral("sidebar.left"));
    // The tooltip uses the command's alternate title because this button leaves reading mode while
    // the book button enters it, and both tooltips name the same shortcut.
    PlainToolTip::set(m_return, Commands::withShortcut(Commands::command(Commands::Id::ToggleReadingMode).alternateTitle,
                                                       Commands::Id::ToggleReadingMode));
    // Shown and hidden together with the return button in refresh(), so in reading mode at least
    // 12 pixels separate it from the book symbol and the context.
    m_returnSpace = flexibleSpace(12, this);
    auto* book = new SymbolView(QStringLiteral("text.book.closed"), 14, Palette::Role::Secondary,
                                Symbols::Weight::Regular, this);
    // At its natural width; it gives way (cut with "…") rather than widen the bar.
    m_context = new OneLineText(Fonts::system(11), Palette::Role::Secondary, this);
    // Starts empty: refresh() only writes a text when both an active collection and a current
    // position exist.
    m_position = PlainText::label(QString(), Fonts::system(10), Palette::Role::Secondary, this);
    // Takes all remaining width so the navigation and action buttons stay at the right edge, at
    // least 8 pixels after the position label.
    QWidget* gap = flexibleSpace(8, this);
    m_previous = new QuietIconButton(QStringLiteral("chevron.up"),
                                     Commands::withShortcut(Commands::title(Commands::Id::SelectPrevious), Commands::Id::SelectPrevious), false, this);
    m_next = new QuietIconButton(QStringLiteral("chevron.down"),
                                 Commands::withShortcut(Commands::title(Commands::Id::SelectNext), Commands::Id::SelectNext), false, this);
    m_favorite = new QuietIconButton(QStringLiteral("bookmark"), QStringLiteral("收藏词条"), false, this);
    m_edit = new QuietIconButton(QStringLiteral("square.and.pencil"), QStringLiteral("编辑词条"), false, this);
    m_history = new QuietIconButton(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("变更历史"), false, this);
    m_more = new MenuLabelButton(QStringLiteral("ellipsis"), Fonts::system(15), Palette::Role::Secondary, this);
    m_more->setFrame({27, 30});
    m_more->setPressedFades(true);
    m_more->setFocusRingRadius(6);
    // The button shows only a label, so it gets an explicit accessible name as well as a tooltip.
    PlainToolTip::setAccessibleName(m_more, QStringLiteral("更多词条操作"));
    PlainToolTip::set(m_more, QStringLiteral("更多词条操作"));
    // Parented to the bar so it is destroyed with it; its actions are created only in buildMenu().
    m_menu = new QMenu(this);
    m_more->setMenu(m_menu);

    // Added in the same order they were created, so the left-to-right order on screen matches the
    // order screen readers follow.
    m_layout->addWidget(m_enter);
    m_layout->addWidget(m_return);
    m_layout->addWidget(m_returnSpace);
    m_layout->addWidget(book);
    m_layout->addWidget(m_context);
    m_layout->addWidget(m_position);
    m_layout->addWidget(gap);
    m_layout->addWidget(m_previous);
    m_layout->addWidget(m_next);
    m_layout->addWidget(m_favorite);
    m_layout->addWidget(m_edit);
    m_layout->addWidget(m_history);
    m_layout->addWidget(m_more);

    // Both mode buttons go through toggleReadingMode(), which checks canToggleReadingMode() first,
    // so a click while toggling is not allowed does nothing.
    connect(m_enter, &QAbstractButton::clicked, this, &EntryHeaderBar::toggleReadingMode);
    connect(m_return, &QAbstractButton::clicked, this, &EntryHeaderBar::toggleReadingMode);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { m_model.selectPrevious(); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { m_model.selectNext(); });
    connect(m_favorite, &QAbstractButton::clicked, this, [this] { m_model.toggleFavorite(); });
    connect(m_edit, &QAbstractButton::clicked, this, [this] { m_model.editSelected(); });
    connect(m_history, &QAbstractButton::clicked, this, [this] { m_model.setHistoryPresented(true); });
    // Rebuilding on aboutToShow means the favourite label and the trash-or-restore item reflect
    // the entry at the moment the menu opens.
    connect(m_menu, &QMenu::aboutToShow, this, &EntryHeaderBar::buildMenu);
    // Without this first pass every control would keep its constructed defaults: the enter and
    // return buttons both visible and the context empty until the first refresh() from outside.
    refresh();
}

QMargins EntryHeaderBar::margins(bool readingMode)
{
    return readingMode ? QMargins(sidePadding, 12, sidePadding, 10) : QMargins(sidePadding, 24, sidePadding, 16);
}

void EntryHeaderBar::setEntry(const Entry& entry)
{
    // m_entry is the bar's own copy: favourite state and trash state shown in the bar and menu
    // come only from it.
    m_entry = entry;
    refresh();
}

void EntryHeaderBar::toggleReadingMode()
{
    // This guard is the only thing stopping the return button, which refresh() never disables,
    // from toggling when the model forbids it.
    if (m_model.canToggleReadingMode())
        m_model.setReadingMode(!m_model.isReadingMode());
}

void EntryHeaderBar::refresh()
{
    const bool readingMode = m_model.isReadingMode();
    const bool inTrash = m_entry.deletedAt.has_value();
    // Example: reading mode with the entry in the trash gives the return button and hides
    // favourite, edit and history; outside reading mode and outside the trash all three stay in
    // the bar.
    const HeaderActions actions = headerActions(readingMode, inTrash);
    m_layout->setContentsMargins(margins(readingMode));
    const bool returning = actions.modeControl == HeaderActions::ModeControl::ReturnButton;
    m_enter->setVisible(!returning);
    m_enter->setEnabled(m_model.canToggleReadingMode());
    m_return->setVisible(returning);
    m_returnSpace->setVisible(returning);

    const std::optional<ReadingCollection> collection = m_model.activeCollection();
    // The collection's title wins whenever a collection is active, even if no position is known;
    // the category is used only without a collection.
    const QString context = collection ? collection->title : m_entry.content.category;
    m_context->setText(context);
    const std::optional<qsizetype> position = m_model.currentPosition();
    // Example: a collection is active but currentPosition() is empty, so the label is hidden and
    // its previous text is left untouched, since it is only rewritten when shown.
    const bool showPosition = collection && position;
    m_position->setVisible(showPosition);
    if (showPosition)
        PlainText::setText(m_position, collectionPositionText(*position, collection->entryIDs.size()));

    m_previous->setEnabled(m_model.canSelectPrevious());
    m_next->setEnabled(m_model.canSelectNext());
    m_favorite->setVisible(actions.favoriteAndEditInBar);
    m_edit->setVisible(actions.favoriteAndEditInBar);
    // Active state, symbol and label all follow m_entry.favorite, so they flip together; the label
    // names what a click will do.
    m_favorite->setActive(m_entry.favorite);
    m_favorite->setSymbol(m_entry.favorite ? QStringLiteral("bookmark.fill") : QStringLiteral("bookmark"));
    m_favorite->setLabel(m_entry.favorite ? QStringLiteral("取消收藏") : QStringLiteral("收藏词条"));
    m_history->setVisible(actions.historyInBar);
}

void EntryHeaderBar::buildMenu()
{
    using Item = HeaderActions::MenuItem;
    // Clearing drops the actions of the previous opening; without it each opening would append a
    // second set.
    m_menu->clear();
    // Same query as refresh(), so the menu holds exactly what the bar leaves out: in reading mode
    // favourite, edit and history move here.
    const HeaderActions actions = headerActions(m_model.isReadingMode(), m_entry.deletedAt.has_value());
    // Dividers are items of the list, so separators appear exactly where headerActions() places
    // them.
    for (Item item : actions.menu) {
        switch (item) {
        case Item::Favorite:
            m_menu->addAction(m_entry.favorite ? QStringLiteral("取消收藏") : QStringLiteral("收藏词条"), this,
                              [this] { m_model.toggleFavorite(); });
            break;
        case Item::Edit:
            m_menu->addAction(QStringLiteral("编辑词条"), this, [this] { m_model.editSelected(); });
            break;
        case Item::History:
            m_menu->addAction(QStringLiteral("变更历史"), this, [this] { m_model.setHistoryPresented(true); });
            break;
        case Item::Divider:
            m_menu->addSeparator();
            break;
        case Item::CopyExplanation:
            // The bar does not copy anything itself; it only emits the signal for whoever
            // connected to it.
            m_menu->addAction(QStringLiteral("复制解释"), this, [this] { Q_EMIT copyExplanationRequested(); });
            break;
        case Item::Trash:
            m_menu->addAction(QStringLiteral("移入废纸篓"), this, [this] { m_model.trashSelected(); });
            break;
        case Item::Restore:
            m_menu->addAction(QStringLiteral("恢复词条"), this, [this] { m_model.restoreSelected(); });
            break;
        }
    }
}
