/*
 * Switches a stacked layout between the loading view, the empty state, the reading pane and the
 * review pane, and chooses again on every change the model reports. refresh() passes the section,
 * the selection and the loading flag to choose(). The review pane is deleted whenever anything
 * else is chosen. The reading pane is made from ShellViews the first time it is needed and then
 * stays in the stack. A back button floats over the stack, outside the layout, and the same
 * refresh sets its visibility and position.
 */
#include "ui/shell/ReadingRegion.h"

#include "app/AppModel.h"
#include "ui/common/TextButton.h"
#include "ui/shell/EmptyStateView.h"
#include "ui/shell/LoadingView.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QPainter>
#include <QStackedLayout>

namespace {

// The back button's distance in pixels from the region's top and left edges.
constexpr int backButtonInset = 24;

}

// The checks run in priority order: review, then a selected entry, then loading. A review section
// with an entry selected while loading gives Review; any other section with nothing selected and
// not loading gives Empty.
ReadingRegion::Content ReadingRegion::choose(const LibrarySection& section, bool hasSelectedEntry, bool isLoading)
{
    if (section.kind() == LibrarySection::Kind::Review)
        return Content::Review;
    if (hasSelectedEntry)
        return Content::Entry;
    if (isLoading)
        return Content::Loading;
    return Content::Empty;
}

// In reading mode with an entry selected the button stays hidden; in reading mode with nothing
// selected it shows.
bool ReadingRegion::showsBackButton(bool readingMode, bool hasSelectedEntry)
{
    return readingMode && !hasSelectedEntry;
}

ReadingRegion::ReadingRegion(AppModel& model, const ShellViews& views, QWidget* parent)
    : QWidget(parent), m_model(model), m_views(views)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // The loading and empty views are made up front and never leave the stack; the review and
    // reading panes join it later.
    m_loading = new LoadingView(QStringLiteral("正在打开词库…"), this);
    m_empty = new EmptyStateView(this);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_empty);

    connect(m_empty, &EmptyStateView::actionTriggered, this, [this](EmptyStateView::Action action) {
        switch (action) {
        case EmptyStateView::Action::ClearFilters:
            m_model.clearFilters();
            break;
        case EmptyStateView::Action::NewEntry:
            m_model.editNewEntry();
            break;
        case EmptyStateView::Action::None:
            break;
        }
    });

    // The back button is a child of the region but is not in the layout, so refresh() places and
    // raises it by hand.
    m_back = new TextButton(QStringLiteral("返回词库"), Fonts::system(13), Palette::Role::Ink, this);
    // Room for the focus ring around the text; the ring runs through the middle of it.
    m_back->setPadding({3, 3, 3, 3});
    m_back->setFocusRing(4, 0.5);
    // The toggle runs only when the model allows it. Because the button shows only in reading
    // mode, clicking it leaves reading mode.
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (m_model.canToggleReadingMode())
            m_model.setReadingMode(!m_model.isReadingMode());
    });

    connect(&m_model, &AppModel::changed, this, &ReadingRegion::refresh);
    // The first refresh runs now, so the region shows the right page before the model's first
    // change signal.
    refresh();
}

ReadingRegion::~ReadingRegion() = default;

QWidget* ReadingRegion::current() const
{
    return m_stack->currentWidget();
}

void ReadingRegion::flush()
{
    // Does nothing if no reading pane has been made yet or no flush function was supplied.
    if (m_entryPane && m_views.flushEntryPane)
        m_views.flushEntryPane(m_entryPane);
}

void ReadingRegion::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paper());
}

void ReadingRegion::refresh()
{
    const std::optional<Entry>& selected = m_model.selectedEntry();
    // m_content holds the choice even when its pane cannot be made because the factory is empty;
    // showContent then leaves the previous page showing.
    m_content = choose(m_model.section(), selected.has_value(), m_model.isLoading());

    // Leaving the review section deletes the review pane, so the next visit makes a fresh one.
    if (m_content != Content::Review)
        retireReview();

    switch (m_content) {
    case Content::Review:
        // With no reviewPane factory, m_review stays null and showContent(nullptr) changes
        // nothing.
        if (!m_review && m_views.reviewPane) {
            m_review = m_views.reviewPane(m_model);
            m_stack->addWidget(m_review);
        }
        showContent(m_review);
        break;
    case Content::Entry:
        showEntryPane();
        break;
    case Content::Loading:
        showContent(m_loading);
        break;
    case Content::Empty:
        // The empty state is picked from the section and the trash count, so it is recomputed on
        // every refresh that lands here.
        m_empty->setState(EmptyStateView::stateFor(m_model.section(), m_model.stats().trash));
        showContent(m_empty);
        break;
    }

    const bool back = showsBackButton(m_model.isReadingMode(), selected.has_value());
    if (back) {
        // The button is sized to its text before it is moved. raise() puts it above the stack's
        // pages, which are its siblings under this widget.
        m_back->adjustSize();
        m_back->move(backButtonInset, backButtonInset);
        m_back->raise();
    }
    m_back->setVisible(back);
}

void ReadingRegion::showEntryPane()
{
    // The pane is made at most once. Because m_entryPane is a QPointer, it becomes null if the
    // pane is deleted elsewhere, and a new one is then made.
    if (!m_entryPane && m_views.entryPane) {
        m_entryPane = m_views.entryPane(m_model);
        m_stack->addWidget(m_entryPane);
    }
    showContent(m_entryPane);
}

void ReadingRegion::showContent(QWidget* widget)
{
    // A null widget is ignored. The current page is left alone rather than set again.
    if (widget && m_stack->currentWidget() != widget)
        m_stack->setCurrentWidget(widget);
}

void ReadingRegion::retireReview()
{
    if (!m_review)
        return;
    // m_review is cleared first, so no later refresh reuses the dying pane. Removing it from the
    // stack lets the layout pick another current page, and deleteLater defers the deletion to the
    // event loop.
    QWidget* review = m_review;
    m_review = nullptr;
    m_stack->removeWidget(review);
    review->hide();
    review->deleteLater();
}
