/*
 * Builds the index column as one vertical stack and keeps it in step with AppModel: user actions
 * go straight to model calls, and every AppModel::changed runs refresh(), which recomputes each
 * row's text and visibility from the model. Rebuilding the list is kept apart: eight narrower
 * model signals only set m_listDirty, and refresh() hands the list a fresh IndexListState only
 * while that flag is set. Rows that can disappear sit in padded wrappers or carry their own
 * margins, so hiding them also removes their spacing.
 */
#include "ui/list/EntryListView.h"

#include "app/AppModel.h"
#include "app/LibraryFiles.h"
#include "ui/common/AccessibleHeading.h"
#include "ui/common/Commands.h"
#include "ui/common/MenuLabelButton.h"
#include "ui/common/PlainText.h"
#include "ui/common/PlainToolTip.h"
#include "ui/common/PointingHand.h"
#include "ui/common/QuietIconButton.h"
#include "ui/common/SearchField.h"
#include "ui/common/TextBlock.h"
#include "ui/common/WorkingIndicator.h"
#include "ui/list/EmptyTrashConfirmation.h"
#include "ui/list/IndexListView.h"
#include "ui/list/PathStrip.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/ThemeColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Left and right margin of the whole column; the padded rows add only vertical space, so every row
// lines up on this inset.
constexpr int sidePadding = 20;
constexpr int defaultSpacing = 8;

// A row of its own with padding above and below, so that hiding it hides its padding too.
QWidget* padded(QWidget* content, int above, int below, QWidget* parent, bool stretch = true)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, above, 0, below);
    layout->setSpacing(0);
    // With stretch the content fills the row's width; without it the content keeps its own width
    // and the trailing stretch pushes it to the left edge, as for the empty-trash button.
    layout->addWidget(content, stretch ? 1 : 0);
    if (!stretch)
        layout->addStretch(1);
    return row;
}

}

EntryListView::EntryListView(AppModel& model, SavePathChooser& chooser, QWidget* parent)
    : QWidget(parent), m_model(model), m_chooser(chooser)
{
    setAccessibleName(QStringLiteral("概念索引"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(sidePadding, 0, sidePadding, 0);
    layout->setSpacing(0);

    layout->addWidget(buildHeader());

    m_heading = new TextBlock(QString(), this);
    AccessibleHeading::mark(m_heading);
    m_heading->setFont(Palette::heading());
    m_heading->setLineSpacing(4);
    m_heading->setColor(Palette::Role::Ink);
    layout->addWidget(padded(m_heading, 0, 20, this));

    // Long work started from this column says here that it runs; each hides with its padding.
    m_exporting = new WorkingIndicator(QStringLiteral("正在导出…"), this);
    m_exporting->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(m_exporting);

    m_emptyTrash = new QPushButton(QStringLiteral("清空废纸篓…"), this);
    m_emptyTrash->setAutoDefault(false);
    // The minimum size is the natural size grown by 16 pixels in width and 6 in height, leaving
    // room around the label.
    m_emptyTrash->setMinimumSize(m_emptyTrash->sizeHint() + QSize(16, 6));
    ThemeColors::bind(m_emptyTrash, QPalette::ButtonText, Palette::Role::Rust);
    setPointingHand(m_emptyTrash);
    // refresh() toggles this wrapper rather than the button, so the 12 pixels below disappear with
    // it.
    m_trashRow = padded(m_emptyTrash, 0, 12, this, false);
    layout->addWidget(m_trashRow);
    m_emptying = new WorkingIndicator(QStringLiteral("正在清空废纸篓…"), this);
    m_emptying->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(m_emptying);

    m_subtitle = new TextBlock(QString(), this);
    m_subtitle->setFont(Fonts::system(11));
    m_subtitle->setLineSpacing(4);
    m_subtitle->setColor(Palette::Role::Secondary);
    m_subtitleRow = padded(m_subtitle, 0, 15, this);
    layout->addWidget(m_subtitleRow);

    m_strip = new PathStrip(this);
    m_stripRow = padded(m_strip, 0, 21, this);
    layout->addWidget(m_stripRow);

    m_search = new SearchField(QStringLiteral("找一个概念…"), QStringLiteral("搜索词条"), QStringLiteral("清空搜索"),
                               SearchField::Look{10, 7, 12, true}, this);
    m_search->setHint(Commands::shortcutText(Commands::Id::SearchEntries));
    layout->addWidget(m_search);
    layout->addWidget(buildCountRow());

    m_list = new IndexListView(this);
    // The list and the filler below both take stretch 1, but refresh() shows exactly one of them,
    // so the visible one takes all the height left under the count row.
    layout->addWidget(m_list, 1);
    // In the empty trash the column ends below the heading with empty space.
    m_emptySpace = new QWidget(this);
    m_emptySpace->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(m_emptySpace, 1);

    connect(m_emptyTrash, &QPushButton::clicked, this, &EntryListView::confirmEmptyTrash);
    // Each lambda uses &m_model as its context object, so the connection ends when the model is
    // destroyed; choosing a bar on the path strip selects an entry just as activating a list row
    // does.
    connect(m_strip, &PathStrip::entryChosen, &m_model, [this](const QString& id) { m_model.select(id); });
    connect(m_search, &SearchField::textEdited, &m_model, [this](const QString& text) { m_model.setSearch(text); });
    connect(m_search, &SearchField::cleared, &m_model, [this] { m_model.setSearch(QString()); });
    connect(m_list, &IndexListView::rowActivated, &m_model, [this](const QString& id) { m_model.select(id); });
    connect(m_list, &IndexListView::previousRequested, &m_model, [this] { m_model.loadPreviousPage(); });
    connect(m_list, &IndexListView::moreRequested, &m_model,
            [this] { m_model.loadMore(); });

    // The list follows the members it shows; it is brought up to date once per batch of changes.
    for (auto signal : {&AppModel::entriesChanged, &AppModel::pageOffsetChanged, &AppModel::totalChanged,
                        &AppModel::isLoadingChanged, &AppModel::selectedIDChanged, &AppModel::sectionChanged,
                        &AppModel::searchChanged, &AppModel::collectionsChanged})
        connect(&m_model, signal, this, [this] { m_listDirty = true; });
    // refresh() is the only reader of m_listDirty: the signals above mark the list, and this one
    // applies the marks.
    connect(&m_model, &AppModel::changed, this, &EntryListView::refresh);
    connect(&m_model, &AppModel::focusSearchChanged, this, &EntryListView::focusSearch);
    // m_listDirty starts true, so this first refresh also fills the list from the model's current
    // state.
    refresh();
}

EntryListView::~EntryListView() = default;

QWidget* EntryListView::buildHeader()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 26, 0, 20);
    layout->setSpacing(defaultSpacing);
    layout->addWidget(PlainText::label(QStringLiteral("概念索引"), Fonts::system(12), Palette::Role::Secondary, row));
    layout->addStretch(1);

    m_actions = new MenuLabelButton(QStringLiteral("ellipsis"), Fonts::system(13), Palette::Role::Secondary, row);
    m_actions->setFrame({28, 28});
    PlainToolTip::setAccessibleName(m_actions, QStringLiteral("词库操作"));
    PlainToolTip::set(m_actions, QStringLiteral("词库操作"));
    auto* menu = new QMenu(m_actions);
    connect(menu->addAction(QStringLiteral("导入笔记")), &QAction::triggered, &m_model,
            [this] { m_model.setImportPresented(true); });
    // The bool passed to exportLibrary matches the menu labels: false for the JSON backup, true
    // for Markdown; both ask m_chooser for the destination.
    connect(menu->addAction(QStringLiteral("导出 JSON 备份")), &QAction::triggered, &m_model,
            [this] { LibraryFiles::exportLibrary(m_model, false, m_chooser); });
    connect(menu->addAction(QStringLiteral("导出 Markdown")), &QAction::triggered, &m_model,
            [this] { LibraryFiles::exportLibrary(m_model, true, m_chooser); });
    menu->addSeparator();
    connect(menu->addAction(Commands::title(Commands::Id::Refresh)), &QAction::triggered, &m_model, [this] { m_model.refreshLibrary(); });
    m_actions->setMenu(menu);
    layout->addWidget(m_actions);

    m_newEntry = new QuietIconButton(QStringLiteral("square.and.pencil"), Commands::title(Commands::Id::NewEntry), false, row);
    connect(m_newEntry, &QAbstractButton::clicked, &m_model, [this] { m_model.editNewEntry(); });
    layout->addWidget(m_newEntry);
    return row;
}

QWidget* EntryListView::buildCountRow()
{
    // Kept in m_countRow so refresh() can hide the count and the filter together in an empty
    // trash.
    m_countRow = new QWidget(this);
    auto* layout = new QHBoxLayout(m_countRow);
    layout->setContentsMargins(0, 15, 0, 10);
    layout->setSpacing(defaultSpacing);
    m_count = PlainText::label(QString(), Fonts::system(10), Palette::Role::Secondary, m_countRow);
    layout->addWidget(m_count);
    layout->addStretch(1);

    m_filter = new MenuLabelButton(QStringLiteral("line.3.horizontal.decrease"), Fonts::system(10),
                                   Palette::Role::Secondary, m_countRow);
    PlainToolTip::set(m_filter, QStringLiteral("筛选学习状态"));
    m_filter->setNamePrefix(QStringLiteral("筛选学习状态："));
    auto* menu = new QMenu(m_filter);
    // std::nullopt removes the filter; refresh() then labels the button 全部状态.
    connect(menu->addAction(QStringLiteral("全部学习状态")), &QAction::triggered, &m_model,
            [this] { m_model.setMasteryFilter(std::nullopt); });
    // One action per mastery value, each lambda capturing its own copy of the value it sets.
    for (Mastery mastery : allMasteries()) {
        connect(menu->addAction(label(mastery)), &QAction::triggered, &m_model,
                [this, mastery] { m_model.setMasteryFilter(mastery); });
    }
    m_filter->setMenu(menu);
    layout->addWidget(m_filter);
    return m_countRow;
}

// While a load runs the total is not shown at all. Otherwise the default QLocale formats the
// number: 12345 becomes "12,345 个词条" in an English locale, or "12,345 个学习单元" inside a reading
// collection.
QString EntryListView::countText(bool loading, qint64 total, bool inCollection)
{
    if (loading)
        return QStringLiteral("正在查找…");
    return QLocale().toString(total) + QStringLiteral(" 个")
        + (inCollection ? QStringLiteral("学习单元") : QStringLiteral("词条"));
}

void EntryListView::refresh()
{
    const LibrarySection& section = m_model.section();
    const bool inTrash = section.kind() == LibrarySection::Kind::Trash;
    // With stats().trash == 0 the search field, count row and list hide and the filler shows; with
    // a trash of 3, the empty-trash button row appears and the list stays visible.
    const bool emptyTrash = inTrash && m_model.stats().trash == 0;
    const std::optional<ReadingCollection> collection = m_model.activeCollection();

    m_heading->setText(m_model.heading());
    m_trashRow->setVisible(inTrash && m_model.stats().trash >= 1);
    m_emptyTrash->setEnabled(!m_model.isSaving());
    m_emptying->setWorking(m_model.isWorking(AppModel::Work::EmptyingTrash));
    m_exporting->setWorking(m_model.isWorking(AppModel::Work::Exporting));

    m_subtitleRow->setVisible(collection.has_value());
    m_stripRow->setVisible(collection.has_value());
    // The strip is rebuilt only inside a collection; outside one its row is hidden and the bars
    // keep whatever they last showed.
    if (collection) {
        m_subtitle->setText(collection->subtitle);
        m_strip->setCollection(*collection, m_model.currentPosition(), m_model.selectedID());
    }

    m_search->setVisible(!emptyTrash);
    m_countRow->setVisible(!emptyTrash);
    m_list->setVisible(!emptyTrash);
    m_emptySpace->setVisible(emptyTrash);

    m_search->setText(m_model.search());
    PlainText::setText(m_count, countText(m_model.isLoading(), m_model.total(), collection.has_value()));
    const std::optional<Mastery> filter = m_model.masteryFilter();
    m_filter->setLabel(filter ? label(*filter) : QStringLiteral("全部状态"));

    // Only a refresh that follows one of the list signals rebuilds the list; other changes, such
    // as saving or work indicators, leave it untouched.
    if (m_listDirty)
        refreshList();
}

void EntryListView::refreshList()
{
    // The flag is cleared first and is set again only by the model signals connected in the
    // constructor.
    m_listDirty = false;
    m_list->setState(IndexListState::from(m_model));
}

void EntryListView::focusSearch()
{
    // Only a field on screen takes the focus: focus given to a hidden widget would arrive when it is
    // shown, long after the request.
    QLineEdit* field = m_search->lineEdit();
    if (field->isVisible())
        field->setFocus(Qt::ShortcutFocusReason);
}

void EntryListView::confirmEmptyTrash()
{
    // m_confirmation is a QPointer, which becomes null once the dialog object is destroyed; until
    // then another click brings the open dialog to the front instead of opening a second one.
    if (m_confirmation) {
        m_confirmation->raise();
        return;
    }
    m_confirmation = new EmptyTrashConfirmation(m_model, this);
    m_confirmation->open();
}

void EntryListView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // IndexListView fills its viewport with the same Palette::index() colour, so the column and
    // its list share one background.
    painter.fillRect(rect(), Palette::index());
}
