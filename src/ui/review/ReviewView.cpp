/*
 * Runs the review pane: a header with the session count, then either the recall card of the
 * selected entry or the finished state, in one centred column inside a scroll area. The reveal
 * state lives in the view, not the card. Model signals and the card's requests all funnel into
 * refresh, which rewrites the count, pushes the entry, reveal state and saving state into the
 * card, and picks which part is visible. selectionChanged and rate decide when the card drops back
 * to its hint.
 */
#include "ui/review/ReviewView.h"

#include "app/AppModel.h"
#include "ui/common/AccessibleHeading.h"
#include "ui/common/MossButton.h"
#include "ui/common/PlainText.h"
#include "ui/common/SymbolLabel.h"
#include "ui/common/TextBlock.h"
#include "ui/common/ThinScrollBar.h"
#include "ui/review/ReviewCard.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/ThemeColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int columnWidth = 660;
constexpr int columnPadding = 42;

// The scrolled content: paper behind the centred column.
class PaperWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Reads the paper colour on each paint and fills the whole rect, so the area around the column
    // matches the viewport behind it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::paper());
    }
};

// Builds the header row and hands its count label back through `count`; the 45 px bottom margin
// separates it from the card or the finished state.
QWidget* header(QLabel** count, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 45);
    layout->addWidget(symbolHeading(QStringLiteral("leaf"), QStringLiteral("温故知新"), Fonts::system(12, QFont::Medium),
                                  Palette::Role::Secondary, row));
    layout->addStretch(1);
    *count = PlainText::label(QString(), Fonts::system(11), Palette::Role::Secondary, row);
    layout->addWidget(*count);
    return row;
}

}

// Example: 0 reviews gives 7 days, 3 gives 28, 7 gives 56 and 8 or more give 60; a negative count
// counts as 0.
int reviewIntervalDays(qint64 reviewCount)
{
    // min((reviewCount + 1) × 7, 60) without overflowing: from 8 reviews on the answer is 60.
    constexpr int maximumDays = 60;
    if (reviewCount < 0)
        reviewCount = 0;
    // The cutoff is 60 / 7 = 8. It is checked before the cast to int, so a huge qint64 never
    // reaches the multiplication.
    if (reviewCount >= maximumDays / 7)
        return maximumDays;
    return std::min(static_cast<int>(reviewCount + 1) * 7, maximumDays);
}

ReviewView::ReviewView(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setAccessibleName(QStringLiteral("温故知新"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // With the widget resizable and no horizontal scroll bar, the content always takes the
    // viewport's width and only scrolls vertically.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBar(new ThinScrollBar(Qt::Vertical));
    ThemeColors::bindBackground(m_scroll->viewport(), Palette::Role::Paper);
    outer->addWidget(m_scroll);

    auto* content = new PaperWidget(m_scroll);
    auto* centring = new QVBoxLayout(content);
    centring->setContentsMargins(columnPadding, columnPadding, columnPadding, columnPadding);
    centring->setSpacing(0);

    // The column takes the width up to its maximum; the two spacers share what is left equally.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    m_column = new QWidget(content);
    m_column->setMaximumWidth(columnWidth);
    row->addStretch(0);
    row->addWidget(m_column, 1);
    row->addStretch(0);
    centring->addLayout(row);
    // Pushes the column to the top when the content is shorter than the viewport.
    centring->addStretch(1);

    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(&m_count, m_column));

    m_card = new ReviewCard(m_column);
    column->addWidget(m_card);
    // The reveal goes through the view so that m_revealed, the state refresh reapplies, stays the
    // single source of truth.
    connect(m_card, &ReviewCard::revealRequested, this, [this] { setRevealed(true); });
    connect(m_card, &ReviewCard::ratingRequested, this, &ReviewView::rate);

    // Nothing left to review.
    m_finished = new QWidget(m_column);
    auto* finished = new QVBoxLayout(m_finished);
    finished->setContentsMargins(0, 0, 0, 0);
    finished->setSpacing(0);
    finished->addWidget(new SymbolView(QStringLiteral("leaf"), Symbols::boxForFont(45), Palette::Role::Accent,
                                       Symbols::Weight::UltraLight, m_finished),
                        0, Qt::AlignLeft);
    finished->addSpacing(25);
    m_finishedHeading = new TextBlock({}, m_finished);
    AccessibleHeading::mark(m_finishedHeading);
    m_finishedHeading->setFont(Palette::heading());
    finished->addWidget(m_finishedHeading);
    finished->addSpacing(15);
    auto* comfort = new TextBlock(QStringLiteral("不必一次记住所有。下次到期，再回来看看。"), m_finished);
    comfort->setFont(Fonts::system(14));
    comfort->setColor(Palette::Role::Secondary);
    finished->addWidget(comfort);
    finished->addSpacing(30);
    m_back = new MossButton(QStringLiteral("回到词典"), m_finished);
    finished->addWidget(m_back, 0, Qt::AlignLeft);
    // Leaves the review section for the whole library.
    connect(m_back, &QAbstractButton::clicked, this, [this] { m_model.setSection(LibrarySection::all()); });
    column->addWidget(m_finished);

    column->addSpacing(50);
    m_scroll->setWidget(content);

    // Seeds the shown id from the current selection, so the first selectionChanged for the same
    // entry does not reset the card to its hint.
    if (const std::optional<Entry>& entry = m_model.selectedEntry())
        m_shownID = entry->id;
    connect(&m_model, &AppModel::selectedEntryChanged, this, &ReviewView::selectionChanged);
    connect(&m_model, &AppModel::isLoadingChanged, this, &ReviewView::refresh);
    connect(&m_model, &AppModel::isSavingChanged, this, &ReviewView::refresh);
    connect(&m_model, &AppModel::reviewedThisSessionChanged, this, &ReviewView::refresh);
    // Sets the count and the visible part before the first show.
    refresh();
}

void ReviewView::selectionChanged()
{
    const std::optional<Entry>& entry = m_model.selectedEntry();
    std::optional<QString> id;
    if (entry)
        id = entry->id;
    // Another entry, or none: back to the hint. A newer revision of the same entry keeps the card as it is.
    if (id != m_shownID) {
        m_shownID = id;
        m_revealed = false;
    }
    refresh();
}

void ReviewView::setRevealed(bool revealed)
{
    m_revealed = revealed;
    refresh();
}

void ReviewView::refresh()
{
    PlainText::setText(m_count, QStringLiteral("本次已温习 ") + QString::number(m_model.reviewedThisSession())
                                    + QStringLiteral(" 个"));
    const std::optional<Entry>& entry = m_model.selectedEntry();
    // Without an entry the card keeps its last entry but is hidden below.
    if (entry) {
        m_card->setEntry(*entry);
        m_card->setRevealed(m_revealed);
        // Ratings stay disabled while the model saves, which prevents a second rating for the same
        // entry before the first is stored.
        m_card->setRatingsEnabled(!m_model.isSaving());
    }
    m_card->setVisible(entry.has_value());
    // While a list is loading and nothing is selected, neither the card nor the finished state
    // shows, so the pane is blank.
    const bool finished = !entry && !m_model.isLoading();
    if (finished)
        m_finishedHeading->setText(m_model.reviewedThisSession() > 0 ? QStringLiteral("今天，又熟悉了一点。")
                                                                     : QStringLiteral("现在没有待温习的概念。"));
    m_finished->setVisible(finished);
}

void ReviewView::rate(const Entry& entry, int rating)
{
    // The model calls back later. The QPointer turns into null if the view is destroyed first, so
    // the callback then does nothing.
    QPointer<ReviewView> view(this);
    m_model.rate(entry, rating, [view] {
        if (view)
            view->setRevealed(false);
    });
}
