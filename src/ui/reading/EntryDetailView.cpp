/*
 * Builds one entry's reading pane: header bar, rule, and a scroll area holding the reading column
 * centred by a one-item layout. At construction the stored note state and reading position are
 * applied. Disclosure toggles save the position at once, and scrolling saves it through a
 * single-shot timer that restarts on each change. `detach` stops the timers and does a final save,
 * and `m_detached` then blocks later refreshes, restores, scroll reports and note saves.
 * `updateColumn` redraws the column while keeping focus in the note editor.
 */
#include "ui/reading/EntryDetailView.h"

#include "app/AppModel.h"
#include "ui/common/ClickableDisclosure.h"
#include "ui/common/RuleLine.h"
#include "ui/common/ThinScrollBar.h"
#include "ui/reading/ColumnBlocks.h"
#include "ui/reading/EntryHeaderBar.h"
#include "ui/reading/NoteCard.h"
#include "ui/reading/ReadingColumn.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeColors.h"

#include <QApplication>
#include <QClipboard>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Holds the reading column: at most its maximum width, centred in a wider area; its height follows
// the width it gets.
class CentredColumnLayout : public QLayout {
public:
    explicit CentredColumnLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~CentredColumnLayout() override { delete m_item; }

    // The layout holds one item; adding another deletes the previous one.
    void addItem(QLayoutItem* item) override
    {
        delete m_item;
        m_item = item;
    }
    QLayoutItem* itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    QLayoutItem* takeAt(int index) override
    {
        if (index != 0)
            return nullptr;
        return std::exchange(m_item, nullptr);
    }
    int count() const override { return m_item ? 1 : 0; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    bool hasHeightForWidth() const override { return m_item && m_item->hasHeightForWidth(); }
    // Height is asked for the clamped column width, not the full width.
    int heightForWidth(int width) const override { return m_item ? m_item->heightForWidth(columnWidth(width)) : 0; }
    QSize sizeHint() const override { return m_item ? m_item->sizeHint() : QSize(); }
    QSize minimumSize() const override { return m_item ? m_item->minimumSize() : QSize(); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        if (!m_item)
            return;
        const int width = columnWidth(rect.width());
        // The column is at least as tall as the area, so the paper fills the viewport.
        const int height = std::max(rect.height(), m_item->heightForWidth(width));
        // The column is centred horizontally: a 600-pixel column in a 1000-pixel area starts 200
        // pixels in.
        m_item->setGeometry(QRect(rect.x() + (rect.width() - width) / 2, rect.y(), width, height));
    }

private:
    int columnWidth(int available) const
    {
        const QWidget* column = m_item->widget();
        // Without a widget, the item takes all the available width.
        return std::min(available, column ? column->maximumWidth() : available);
    }

    QLayoutItem* m_item = nullptr;
};

}

EntryDetailView::EntryDetailView(AppModel& model, const Entry& entry, const QString& sectionKey, QWidget* parent)
    : QWidget(parent), m_model(model), m_entry(entry), m_sectionKey(sectionKey)
{
    setAccessibleName(entry.content.title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new EntryHeaderBar(model, entry, this);
    layout->addWidget(m_header);
    layout->addWidget(new RuleLine(this));

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The frame follows the viewport's width, so the centring layout sees the real width.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBar(new ThinScrollBar(Qt::Vertical));
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ThemeColors::bindBackground(m_scroll->viewport(), Palette::Role::Paper);
    auto* frame = new QWidget;
    ThemeColors::bindBackground(frame, Palette::Role::Paper);
    auto* centred = new CentredColumnLayout(frame);

    // The note part of appearing: the draft (or the stored note) first.
    m_card = new NoteCard(model, entry);
    // An unsaved draft opens the note disclosure from the start.
    m_noteExpanded = m_card->isUnsaved();
    m_column = new ReadingColumn(model, m_card, frame);
    centred->addWidget(m_column);
    m_scroll->setWidget(frame);
    layout->addWidget(m_scroll, 1);

    // Then the remembered position: both disclosures and the offset, with no save in between (a save
    // now would store the offset as 0).
    const ReadingPosition position = model.readingPosition(entry.id, sectionKey);
    m_technicalExpanded = position.technicalExpanded;
    m_sourceExpanded = position.sourceExpanded;
    m_readingOffset = position.offset;
    m_column->deeperDisclosure()->setExpanded(m_technicalExpanded);
    m_column->sourceDisclosure()->setExpanded(m_sourceExpanded);
    m_column->noteDisclosure()->setExpanded(m_noteExpanded);
    updateColumn();
    // With either disclosure restored open, the position is saved now with the stored offset,
    // which `m_readingOffset` already holds.
    if (m_technicalExpanded || m_sourceExpanded)
        savePosition();

    connect(m_column, &ReadingColumn::technicalExpandedChanged, this, [this](bool expanded) {
        m_technicalExpanded = expanded;
        savePosition();
    });
    connect(m_column, &ReadingColumn::sourceExpandedChanged, this, [this](bool expanded) {
        m_sourceExpanded = expanded;
        savePosition();
    });
    // The note disclosure is tracked but is not part of the saved position.
    connect(m_column, &ReadingColumn::noteExpandedChanged, this, [this](bool expanded) { m_noteExpanded = expanded; });
    connect(m_card, &NoteCard::unsavedChanged, this, [this](bool unsaved) {
        // A note that becomes unsaved is opened, so the unsaved marker sits beside visible text.
        if (unsaved)
            setNoteExpanded(true);
        updateColumn();
    });
    connect(&model, &AppModel::noteDraftSaved, this,
            [this](const QString& id, const NoteDraftMachine::Save& save, bool succeeded) {
                // A retired pane waiting for deletion must not write its draft over the one shown now.
                if (!m_detached && id == m_entry.id)
                    noteSaveFinished(save, succeeded);
            });
    connect(m_header, &EntryHeaderBar::copyExplanationRequested, this, &EntryDetailView::copyExplanation);

    m_restoreTimer.setSingleShot(true);
    m_restoreTimer.setInterval(restoreDelayMs);
    connect(&m_restoreTimer, &QTimer::timeout, this, &EntryDetailView::restoreOffset);
    m_reportTimer.setSingleShot(true);
    // Precise: a coarse timer may report up to 5% before scrolling has rested for the whole delay.
    m_reportTimer.setTimerType(Qt::PreciseTimer);
    m_reportTimer.setInterval(reportDelayMs);
    connect(&m_reportTimer, &QTimer::timeout, this, &EntryDetailView::reportPosition);
    // Every scroll change goes to `scrolled`, which reports only after the restore.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &EntryDetailView::scrolled);
}

EntryDetailView::~EntryDetailView() = default;

QString EntryDetailView::key() const
{
    return key(m_sectionKey, m_entry.id);
}

QString EntryDetailView::key(const QString& sectionKey, const QString& entryID)
{
    // For example, section "all" and entry "42" give "all:42".
    return sectionKey + QLatin1Char(':') + entryID;
}

void EntryDetailView::setEntry(const Entry& entry)
{
    m_entry = entry;
    m_header->setEntry(entry);
    m_card->setEntry(entry);
    updateColumn();
}

void EntryDetailView::refresh()
{
    // A detached pane no longer follows the model.
    if (m_detached)
        return;
    m_header->refresh();
    m_card->setSaving(m_model.isSaving());
    updateColumn();
}

void EntryDetailView::updateColumn()
{
    // Entering or leaving reading mode moves the note card to its other place, and a widget that moves
    // or hides loses the focus to the next one in the chain (a disclosure's header): the words typed
    // next would be lost and Space would toggle that disclosure. The user typing in the note keeps
    // typing in it, so reading mode shows the note for them.
    QWidget* focus = QApplication::focusWidget();
    const bool noteFocused = focus && m_card->isAncestorOf(focus);
    // Reading mode keeps the note in a disclosure, which must be open for the focused editor to
    // stay visible.
    if (noteFocused && m_model.isReadingMode() && !m_noteExpanded)
        setNoteExpanded(true);
    m_column->update(m_entry, m_card->isUnsaved());
    // If the move took focus away from the editor, it is handed back, but only while the editor is
    // still visible.
    if (noteFocused && QApplication::focusWidget() != focus && focus->isVisible())
        focus->setFocus(Qt::OtherFocusReason);
}

void EntryDetailView::setNoteExpanded(bool expanded)
{
    m_noteExpanded = expanded;
    m_column->noteDisclosure()->setExpanded(expanded);
}

void EntryDetailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The offset is restored only on the first show; later shows keep the current scroll.
    if (!m_shown && !m_detached) {
        m_shown = true;
        m_restoreTimer.start();
    }
}

void EntryDetailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paper());
}

void EntryDetailView::restoreOffset()
{
    // Lay out first, so that the height counts the disclosures restored a moment ago.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // A NaN or negative stored offset becomes 0, and an offset past the end is clamped. For
    // example, 900 with a maximum of 600 gives 600.
    const double wanted = std::isnan(m_readingOffset) ? 0.0 : std::max(m_readingOffset, 0.0);
    const double target = std::min(wanted, double(std::max(bar->maximum(), 0)));
    bar->setValue(static_cast<int>(std::lround(target)));
    // From here on, scrolling counts as the user's own and is reported.
    m_restored = true;
}

void EntryDetailView::scrolled()
{
    // Scrolling before the restore or after `detach` starts no report.
    if (!m_restored || m_detached)
        return;
    // Each scroll restarts the single-shot timer, so the report comes 200 ms after the last one.
    m_reportTimer.start();
}

void EntryDetailView::reportPosition()
{
    // Before the restore the stored offset is kept, so an early report re-saves it instead of 0.
    if (m_restored)
        m_readingOffset = std::max(0, m_scroll->verticalScrollBar()->value());
    savePosition();
}

void EntryDetailView::savePosition()
{
    const ReadingPosition position(m_readingOffset, m_technicalExpanded, m_sourceExpanded);
    m_model.recordReadingPosition(position, m_entry.id, m_sectionKey);
    Q_EMIT positionSaved(position);
}

void EntryDetailView::detach()
{
    if (m_detached)
        return;
    m_restoreTimer.stop();
    m_reportTimer.stop();
    // Disconnecting first stops late scroll signals from restarting the report timer.
    disconnect(m_scroll->verticalScrollBar(), nullptr, this, nullptr);
    // The last offset is reported before the pane is marked detached.
    reportPosition();
    m_detached = true;
}

void EntryDetailView::noteSaveFinished(const NoteDraftMachine::Save& save, bool succeeded)
{
    m_card->saveFinished(save, succeeded);
    updateColumn();
}

void EntryDetailView::copyExplanation()
{
    QClipboard* clipboard = QApplication::clipboard();
    // The clipboard is cleared before the new text is set.
    clipboard->clear();
    clipboard->setText(explanationText(m_entry));
    // The model shows a short confirmation that the explanation was copied.
    m_model.notify(QStringLiteral("已复制解释"));
}
