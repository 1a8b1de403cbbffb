/*
 * Assembles the sidebar top to bottom in one vertical layout, then keeps it in step with AppModel
 * through signals. User actions are written straight to the model: filter edits, order choices,
 * clicks on nav and list rows, and the two buttons. The model's change signals call the show
 * methods, which read the model back into the widgets. The collection list is a
 * CollectionListModel fed from visibleCollections. m_shownIDs holds the last ids seen, so the list
 * scrolls to the active collection only when its contents or order change. The constructor builds
 * every widget, then connects signals, then runs each show method once to fill the initial state.
 */
#include "ui/sidebar/SidebarView.h"

#include "app/AppModel.h"
#include "ui/common/AccessibleItems.h"
#include "ui/common/CheckmarkMenu.h"
#include "ui/common/PlainText.h"
#include "ui/common/PlainToolTip.h"
#include "ui/common/PointingHand.h"
#include "ui/common/RuleLine.h"
#include "ui/common/SearchField.h"
#include "ui/common/ThinScrollBar.h"
#include "ui/sidebar/CollectionListModel.h"
#include "ui/sidebar/CollectionRowDelegate.h"
#include "ui/sidebar/NavRow.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/common/QuietIconButton.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/ThemeColors.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int sidePadding = 18;
// What the collection-order button does: its tooltip, and its accessible name before the order shown.
const QString orderTitle = QStringLiteral("阅读集排序");

// Lays the children side by side with no margins, each vertically centred. A stretch goes after
// every child whose position is listed in stretchAfter. For example, {caption, button} with {0}
// puts the stretch between them and pushes the button to the right edge. An index listed twice
// adds two stretches.
QWidget* row(std::initializer_list<QWidget*> children, int spacing, std::initializer_list<int> stretchAfter = {})
{
    // The holder has no parent yet; adding it to the caller's layout reparents it.
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    int index = 0;
    for (QWidget* child : children) {
        layout->addWidget(child, 0, Qt::AlignVCenter);
        for (int stretch : stretchAfter) {
            if (stretch == index)
                layout->addStretch(1);
        }
        ++index;
    }
    return holder;
}

}

SidebarView::SidebarView(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* stack = new QVBoxLayout(this);
    // Only the left and right margins are set. All vertical gaps come from the explicit addSpacing
    // calls below.
    stack->setContentsMargins(sidePadding, 0, sidePadding, 0);
    stack->setSpacing(0);

    stack->addSpacing(33);
    stack->addWidget(makeNameRow());
    stack->addSpacing(4);
    stack->addWidget(PlainText::label(QStringLiteral("让陌生，慢慢变熟悉。"), Fonts::system(11), Palette::Role::Secondary));
    stack->addSpacing(30);
    // nav() also records each row in m_navRows, in the order added here, so the trash row is last.
    stack->addWidget(nav(QStringLiteral("全部词条"), QStringLiteral("square.grid.2x2"), LibrarySection::all()));
    stack->addWidget(nav(QStringLiteral("最近读过"), QStringLiteral("clock"), LibrarySection::recent()));
    stack->addWidget(nav(QStringLiteral("值得再读"), QStringLiteral("bookmark"), LibrarySection::favorites()));
    stack->addWidget(nav(QStringLiteral("温故知新"), QStringLiteral("leaf"), LibrarySection::review()));

    stack->addSpacing(28);
    stack->addWidget(makeCaptionRow());
    stack->addSpacing(4);
    m_filter = new SearchField(QStringLiteral("找阅读集…"), QStringLiteral("搜索阅读集"), QStringLiteral("清空阅读集搜索"),
                               SearchField::Look{});
    stack->addWidget(m_filter);
    stack->addSpacing(9);
    stack->addWidget(makeCountRow());
    stack->addSpacing(7);
    // Stretch factor 1 makes the list holder the only part that grows with the pane's height. This
    // pins the trash row, rule and footer to the bottom.
    stack->addWidget(makeList(), 1);
    stack->addSpacing(12);

    stack->addWidget(nav(QStringLiteral("废纸篓"), QStringLiteral("trash"), LibrarySection::trash()));
    stack->addSpacing(12);
    stack->addWidget(new RuleLine);
    stack->addSpacing(12);
    stack->addWidget(makeFooter());
    stack->addSpacing(12);

    // Typing and clearing both go only to the model. The field's text is written back from the
    // model in showFilter.
    connect(m_filter, &SearchField::textEdited, this, [this](const QString& text) { m_model.setCollectionSearch(text); });
    connect(m_filter, &SearchField::cleared, this, [this] { m_model.setCollectionSearch(QString()); });
    connect(&m_model, &AppModel::collectionSearchChanged, this, &SidebarView::showFilter);
    connect(&m_model, &AppModel::collectionOrderChanged, this, &SidebarView::showOrder);
    connect(&m_model, &AppModel::visibleCollectionsChanged, this, &SidebarView::showCollections);
    // showSection also runs when the collections change, so the list's active id is reapplied
    // after the collection data is replaced.
    connect(&m_model, &AppModel::collectionsChanged, this, &SidebarView::showSection);
    // The active id is set before scrolling, so the row scrolled to is already marked.
    connect(&m_model, &AppModel::sectionChanged, this, [this] {
        showSection();
        scrollToCollection();
    });

    showFilter();
    showOrder();
    // Filling the list and priming m_shownIDs here means the showCollections call that follows
    // sees unchanged ids and does not scroll.
    m_collections->setCollections(m_model.visibleCollections());
    m_shownIDs = m_collections->ids();
    showCollections();
    showSection();
}

NavRow* SidebarView::nav(const QString& title, const QString& symbol, const LibrarySection& section)
{
    // The row gets no parent here; it is parented when the constructor adds it to the stack.
    auto* navRow = new NavRow(m_model, title, symbol, section);
    m_navRows.append(navRow);
    return navRow;
}

QWidget* SidebarView::makeNameRow()
{
    auto* symbol = new SymbolView(QStringLiteral("books.vertical"), Symbols::boxForFont(23), Palette::Role::Accent,
                                  Symbols::Weight::Light);
    auto* name = PlainText::label(QStringLiteral("岚页"), Fonts::serif(29), Palette::Role::Ink);
    // Stretch index 1 falls after the name, keeping the symbol and name together at the left.
    return row({symbol, name}, 10, {1});
}

QWidget* SidebarView::makeCaptionRow()
{
    auto* caption =
        PlainText::heading(QStringLiteral("文章阅读集"), Fonts::system(11, QFont::Medium), Palette::Role::Secondary);
    m_importButton = new QuietIconButton(QStringLiteral("plus"), QStringLiteral("导入阅读笔记"));
    // The button only raises the model's flag. Showing the import sheet is left to whatever
    // observes that flag.
    connect(m_importButton, &QAbstractButton::clicked, this, [this] { m_model.setImportPresented(true); });
    // Stretch index 0 falls after the caption, so the plus button sits at the right edge.
    return row({caption, m_importButton}, 6, {0});
}

QWidget* SidebarView::makeCountRow()
{
    m_count = PlainText::label(QString(), Fonts::system(10), Palette::Role::Secondary);

    m_order = new QToolButton;
    m_order->setFont(Fonts::system(10));
    m_order->setAutoRaise(true);
    // InstantPopup opens the menu on any press, with no separate default action.
    m_order->setPopupMode(QToolButton::InstantPopup);
    m_order->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_order->setIcon(Symbols::icon(QStringLiteral("arrow.up.arrow.down"), Palette::Role::Accent));
    m_order->setIconSize(QSize(Symbols::boxForFont(10), Symbols::boxForFont(10)));
    m_order->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_order->setFocusPolicy(Qt::TabFocus);
    PlainToolTip::set(m_order, orderTitle);
    ThemeColors::bindForeground(m_order, Palette::Role::Accent);
    setPointingHand(m_order);

    auto* menu = new QMenu(m_order);
    ThemeColors::applyWindowColors(menu);
    useCheckmarks(menu);
    // The exclusive group keeps at most one order checked. showOrder still sets each check from
    // the model, so the menu matches an order set elsewhere.
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (CollectionOrder order : allCollectionOrders()) {
        QAction* action = menu->addAction(label(order));
        action->setCheckable(true);
        // The order is stored as an int so showOrder can match actions back to the model's order.
        action->setData(static_cast<int>(order));
        group->addAction(action);
        // Choosing the current order again still assigns it (the model saves it once more).
        connect(action, &QAction::triggered, this, [this, order] {
            m_model.setCollectionOrder(order);
            // showOrder is called here as well as through collectionOrderChanged, so the label and
            // checkmarks are refreshed after every choice.
            showOrder();
        });
    }
    m_order->setMenu(menu);

    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_count, 0, Qt::AlignVCenter);
    // A fixed 4-pixel gap, then a stretch, keep the count at the left and the order button at the
    // right.
    layout->addSpacing(4);
    layout->addStretch(1);
    layout->addWidget(m_order, 0, Qt::AlignVCenter);
    return holder;
}

QWidget* SidebarView::makeList()
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The list model is parented to the sidebar, which owns it; the static newCollectionList does
    // not take ownership.
    m_collections = new CollectionListModel(this);
    m_list = newCollectionList(m_collections);
    // Both a mouse click and keyboard activation turn the row's IdRole into a collection section.
    // The model then decides which row is marked.
    const auto open = [this](const QModelIndex& index) {
        m_model.setSection(LibrarySection::collection(index.data(CollectionListModel::IdRole).toString()));
    };
    connect(m_list, &QAbstractItemView::clicked, this, open);
    connect(m_list, &QAbstractItemView::activated, this, open);
    // Every row reports the ListItem role, uses the same open function as its action, and takes
    // its selected flag from SelectedRole.
    AccessibleItems::install(m_list, {[](const QModelIndex&) { return QAccessible::ListItem; }, open,
                                      [](const QModelIndex& index) {
                                          return index.data(CollectionListModel::SelectedRole).toBool();
                                      }});

    // The empty label sits above the list in the same holder. showCollections shows it only when
    // no collection is visible.
    m_empty = PlainText::label(QString(), Fonts::system(11), Palette::Role::Secondary);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(8, 16, 8, 16);
    m_empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    layout->addWidget(m_empty);
    layout->addWidget(m_list, 1);
    return holder;
}

// It depends only on `rows`, so a list can be built without a sidebar.
QListView* SidebarView::newCollectionList(CollectionListModel* rows)
{
    auto* list = new QListView;
    list->setModel(rows);
    list->setItemDelegate(new CollectionRowDelegate(list));
    // With NoSelection a click never creates a Qt selection. The marked row comes from the model's
    // section through setActiveID.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBar(new ThinScrollBar(Qt::Vertical));
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Rows may differ in height. Together with word wrap and Adjust, the rows are laid out again
    // when the view's width changes.
    list->setUniformItemSizes(false);
    list->setResizeMode(QListView::Adjust);
    list->setSpacing(0);
    list->setWordWrap(true);
    list->setFrameShape(QFrame::NoFrame);
    // Neither the view nor its viewport fills a background, so the sidebar colour painted by
    // paintEvent shows through.
    list->setAutoFillBackground(false);
    list->viewport()->setAutoFillBackground(false);
    list->setAccessibleName(QStringLiteral("文章阅读集"));
    setPointingHand(list);
    return list;
}

QWidget* SidebarView::makeFooter()
{
    auto* drive = new SymbolView(QStringLiteral("externaldrive"), Symbols::boxForFont(12), Palette::Role::Secondary);
    auto* place = PlainText::label(QStringLiteral("保存在这台电脑"), Fonts::system(10), Palette::Role::Secondary);
    m_agentButton = new QuietIconButton(QStringLiteral("terminal"), QStringLiteral("Agent 连接"));
    connect(m_agentButton, &QAbstractButton::clicked, this, [this] { m_model.setAgentPresented(true); });
    // Stretch index 1 falls after the place label, which pushes the agent button to the right.
    m_footer = row({drive, place, m_agentButton}, 8, {1});
    return m_footer;
}

void SidebarView::showFilter()
{
    // Writes the model's filter back into the field, which also covers clears and changes made
    // elsewhere. It then refreshes the list, since the visible collections depend on the filter.
    m_filter->setText(m_model.collectionSearch());
    showCollections();
}

void SidebarView::showOrder()
{
    const CollectionOrder order = m_model.collectionOrder();
    m_order->setText(label(order));
    // Named by what it does and the order it shows, as the mastery filter is.
    PlainToolTip::setAccessibleName(m_order, orderTitle + QStringLiteral("：") + label(order));
    // The action whose stored int equals the model's order is checked, and all others are
    // unchecked.
    for (QAction* action : m_order->menu()->actions())
        action->setChecked(action->data().toInt() == static_cast<int>(order));
}

void SidebarView::showCollections()
{
    const QList<ReadingCollection>& visible = m_model.visibleCollections();
    m_collections->setCollections(visible);
    // The count is the number of visible collections, so it drops while a filter is typed.
    m_count->setText(QString::number(visible.size()) + QStringLiteral(" 个阅读集"));
    m_empty->setVisible(visible.isEmpty());
    // The empty message depends on the filter: one text when no search is set, another when a
    // search matches nothing.
    PlainText::setText(m_empty, m_model.collectionSearch().isEmpty() ? QStringLiteral("导入笔记，建立第一个阅读集。")
                                                                     : QStringLiteral("没有找到阅读集，试试其他关键词。"));

    // Follow the list when its ids or their order change, unless a filter is typed (spaces count).
    const QStringList ids = m_collections->ids();
    // Comparing the whole id list catches additions, removals and reordering. For example, [a, b]
    // becoming [b, a] scrolls, while a change to row data with the same ids does not.
    if (ids != m_shownIDs) {
        m_shownIDs = ids;
        if (m_model.collectionSearch().isEmpty())
            scrollToCollection();
    }
}

void SidebarView::showSection()
{
    const LibrarySection& section = m_model.section();
    // Only a collection section marks a list row. Any other section clears the mark with nullopt.
    m_collections->setActiveID(section.isCollection() ? std::optional<QString>(section.collectionID()) : std::nullopt);
}

void SidebarView::scrollToCollection()
{
    // Returns without scrolling when no collection is active, or when the active one is filtered
    // out of the list.
    const std::optional<ReadingCollection> active = m_model.activeCollection();
    if (!active)
        return;
    const QModelIndex index = m_collections->indexOf(active->id);
    if (!index.isValid())
        return;
    // EnsureVisible scrolls only when the row is not already fully in view.
    m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void SidebarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The pane paints its own background, reading the colour at paint time, so a switch in
    // appearance recolours it on the next repaint.
    painter.fillRect(rect(), Palette::sidebar());
}
