/*
 * The change-history sheet. On first show it asks the model in the background for the selected
 * entry's history, then fills a scroll list with rows, eight at a time, as the end of the list
 * comes into view. Each row shows its revision, action, actor, summary and a local time, with a
 * revert button. That button is disabled while the model saves and for the entry's current
 * revision. The helpers in the anonymous namespace build date and time formats from the locale by
 * rewriting only the unquoted parts of its format strings. A stored revert accepts the sheet and
 * notifies through the model.
 */
#include "ui/tools/HistoryView.h"

#include "app/AppModel.h"
#include "ui/common/PlainText.h"
#include "ui/common/PlainToolTip.h"
#include "ui/common/PointingHand.h"
#include "ui/common/RuleLine.h"
#include "ui/common/SelectableText.h"
#include "ui/common/TextBlock.h"
#include "ui/common/ThinScrollBar.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/ThemeColors.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

// `format` with `change` applied to the parts outside quoted literals.
QString changeFields(const QString& format, const std::function<QString(const QString&)>& change)
{
    // Unquoted characters gather in `fields` and are passed through `change` at each opening
    // quote; quoted text and its quote marks are copied unchanged. Example: "d 'de' MMMM" gives
    // change("d ") + "'de'" + change(" MMMM").
    QString result;
    QString fields;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            if (!quoted) {
                result += change(fields);
                fields.clear();
            }
            // Only an opening quote flushes; `fields` was cleared there, so the run after a
            // closing quote starts empty.
            quoted = !quoted;
            result += c;
        } else if (quoted) {
            result += c;
        } else {
            fields += c;
        }
    }
    // The trailing run is changed here; a format with no quotes goes through `change` once, whole.
    return result + change(fields);
}

// The locale's date with the month abbreviated and without the weekday ("Dec 16, 2026",
// "2026年12月16日", "16 Dec 2026"), made from its long date: Qt knows no medium date style.
QString abbreviatedDateFormat(const QLocale& locale)
{
    // The weekday with the commas and spaces after it; commas and spaces left at either end.
    static const QRegularExpression weekday(QStringLiteral("d{3,4}[\\s,，،、፣]*"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    // Trims the separators that removing the weekday leaves at the start or end of the whole
    // format, such as a long format that ends with its weekday.
    static const QRegularExpression ends(QStringLiteral("^[\\s,，،、፣]+|[\\s,，،、፣]+$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    // Traced: "dddd, MMMM d, yyyy" loses "dddd, " (a single "d" does not match d{3,4}) and becomes
    // "MMM d, yyyy".
    QString format = changeFields(locale.dateFormat(QLocale::LongFormat), [](const QString& fields) {
        return QString(fields).remove(weekday).replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    });
    return format.remove(ends);
}

// The locale's short time, never with seconds (the C locale's short time has them).
QString shortTimeFormat(const QLocale& locale)
{
    // Drops the seconds field, its leading ':' or '.' and any fraction: "HH:mm:ss" becomes
    // "HH:mm", and "h:mm:ss.zzz AP" becomes "h:mm AP".
    static const QRegularExpression seconds(QStringLiteral("[:.]?s{1,2}(?:[.,]z{1,3})?"));
    return changeFields(locale.timeFormat(QLocale::ShortFormat),
                        [](const QString& fields) { return QString(fields).remove(seconds); });
}

}

HistoryView::HistoryView(AppModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("变更历史"));
    // The sheet blocks only its parent window and keeps the size given in the header.
    setWindowModality(Qt::WindowModal);
    setFixedSize(fixedSize);
    ThemeColors::applyWindowColors(this);

    // The list reaches the sheet's right edge, so that its scroll bar sits in the padding; everything
    // else keeps 28 pixels from the edge.
    constexpr int padding = 28;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, 0, padding);
    layout->setSpacing(20);

    auto* header = new QHBoxLayout;
    // The outer layout leaves out the right margin, so the header adds it back; the loading page
    // and the list do the same.
    header->setContentsMargins(0, 0, padding, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(7);
    titles->addWidget(PlainText::heading(QStringLiteral("理解，是一层层长出来的。"), Palette::heading(), Palette::Role::Ink, this));
    // Filled in by updateHeader and cut to one line; the full title goes into its tooltip.
    m_subtitle = new TextBlock({}, this);
    m_subtitle->setFont(Fonts::system(12));
    m_subtitle->setColor(Palette::Role::Secondary);
    m_subtitle->setMaximumLines(1);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    m_done = new QPushButton(QStringLiteral("完成"), this);
    m_done->setAutoDefault(false);
    setPointingHand(m_done);
    connect(m_done, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(m_done, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    // Page 0 is the loading indicator and page 1 the list; showRecords switches to page 1.
    m_body = new QStackedWidget(this);
    auto* loading = new QWidget(m_body);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->setContentsMargins(0, 0, padding, 0);
    auto* progress = new QProgressBar(loading);
    // A 0..0 range makes QProgressBar show a busy animation instead of a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(120, 6);
    progress->setAccessibleName(QStringLiteral("正在读取变更历史"));
    loadingLayout->addWidget(progress, 0, Qt::AlignCenter);
    m_body->addWidget(loading);

    auto* scroll = m_scroll = new QScrollArea(m_body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAccessibleName(QStringLiteral("历史版本"));
    // The list widget follows the viewport's width, and the horizontal bar stays off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBar(new ThinScrollBar(Qt::Vertical));
    ThemeColors::bindBackground(scroll->viewport(), Palette::Role::Paper);
    auto* list = new QWidget(scroll);
    ThemeColors::bindBackground(list, Palette::Role::Paper);
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, padding, 0);
    m_list->setSpacing(0);
    // The stretch keeps the rows at the top; showMoreRows inserts each row before it, at count() -
    // 1.
    m_list->addStretch(1);
    scroll->setWidget(list);
    m_body->addWidget(scroll);
    layout->addWidget(m_body, 1);

    // More rows whenever the end of the list comes into view (or the rows do not fill it yet); the
    // check waits for the layout that the last rows started.
    m_moreRows = new QTimer(this);
    m_moreRows->setSingleShot(true);
    // A zero-interval single shot folds the several value and range changes of one turn into a
    // single showMoreRows call, made after the pending layout has run.
    m_moreRows->setInterval(0);
    connect(m_moreRows, &QTimer::timeout, this, &HistoryView::showMoreRows);
    QScrollBar* bar = scroll->verticalScrollBar();
    // qOverload picks the argument-less start(), so each signal restarts the timer.
    connect(bar, &QScrollBar::valueChanged, m_moreRows, qOverload<>(&QTimer::start));
    connect(bar, &QScrollBar::rangeChanged, m_moreRows, qOverload<>(&QTimer::start));

    // A new selection changes the title and which revision counts as current; the rows already
    // loaded stay.
    connect(&m_model, &AppModel::selectedEntryChanged, this, [this] {
        updateHeader();
        updateButtons();
    });
    connect(&m_model, &AppModel::isSavingChanged, this, &HistoryView::updateButtons);
    // Buttons need no update yet: there are no rows.
    updateHeader();
}

QString HistoryView::actionLabel(const QString& action)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("create"), QStringLiteral("首次收录")},
        {QStringLiteral("update"), QStringLiteral("补充解释")},
        {QStringLiteral("trash"), QStringLiteral("移入废纸篓")},
        {QStringLiteral("restore"), QStringLiteral("恢复词条")},
        {QStringLiteral("review"), QStringLiteral("温习记录")},
        {QStringLiteral("revert"), QStringLiteral("还原历史内容")},
        {QStringLiteral("import-backup"), QStringLiteral("从备份恢复")},
    };
    // An unknown action falls back to its raw string, e.g. "merge" is shown as "merge".
    return labels.value(action, action);
}

QString HistoryView::actorLabel(const QString& actor)
{
    return actor == u"mcp" ? QStringLiteral("Agent") : actor;
}

QString HistoryView::timeLabel(double timestamp)
{
    // NaN or an infinite value gives an empty label instead of a nonsense date.
    if (!std::isfinite(timestamp))
        return {};
    // Seconds become rounded milliseconds: 1700000000.5 gives 1700000000500.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(timestamp * 1000.0)));
    // A default-constructed QLocale follows the application's default locale.
    const QLocale locale;
    // Date and time formats are joined with a space, e.g. "MMM d, yyyy" + " " + "h:mm AP".
    return locale.toString(time.toLocalTime(), abbreviatedDateFormat(locale) + QLatin1Char(' ') + shortTimeFormat(locale));
}

QList<QPushButton*> HistoryView::revertButtons() const
{
    QList<QPushButton*> buttons;
    // Order follows m_revertButtons, which recordBlock appends to in list order.
    for (const auto& [button, revision] : m_revertButtons)
        buttons.append(button);
    return buttons;
}

void HistoryView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The load happens only on the first show; a later show keeps the rows already made.
    if (!m_loadStarted) {
        m_loadStarted = true;
        load();
    }
}

void HistoryView::load()
{
    const std::optional<Entry>& entry = m_model.selectedEntry();
    // With no store or no selection the empty list shows at once, so the busy indicator does not
    // stay.
    if (!m_model.store() || !entry) {
        showRecords({});
        return;
    }
    // The model receives the outcome, so that a failure reaches its error even when the sheet has
    // been closed meanwhile; the records go only to a sheet that is still there.
    QPointer<HistoryView> sheet(this);
    AppModel* model = &m_model;
    // The request is capped at historyLimit records. The model is the callback's context, and the
    // QPointer turns null if the sheet is destroyed.
    m_model.loadHistory(entry->id, historyLimit, &m_model, [sheet, model](Outcome<QList<ChangeRecord>> outcome) {
        if (!outcome.succeeded())
            model->setError(outcome.error);
        // On failure there may be no value; the empty list still replaces the busy indicator.
        if (sheet)
            sheet->showRecords(outcome.value.value_or(QList<ChangeRecord>()));
    });
}

void HistoryView::showRecords(const QList<ChangeRecord>& records)
{
    m_records = records;
    m_loading = false;
    m_body->setCurrentIndex(1);
    // The first batch is made here directly; later batches come from the timer.
    showMoreRows();
}

void HistoryView::showMoreRows()
{
    constexpr qsizetype rowsAtOnce = 8;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    const qsizetype shown = m_revertButtons.size();
    // The end counts as in view within half a page of the bottom: maximum 1000 and page step 400
    // accept values from 800. With no scrolling, maximum 0 makes this true, which is how rows that
    // do not fill the view get more.
    const bool endInView = bar->value() >= bar->maximum() - bar->pageStep() / 2;
    // The first batch always goes in; later ones only while the end is in view and records remain.
    if (shown >= m_records.size() || (shown > 0 && !endInView))
        return;
    QWidget* list = m_list->parentWidget();
    // At most eight rows per call: with 50 records and 16 shown, rows 16 to 23.
    for (qsizetype i = shown; i < std::min(shown + rowsAtOnce, m_records.size()); ++i) {
        // Each row is followed by a rule line; both go before the trailing stretch.
        m_list->insertWidget(m_list->count() - 1, recordBlock(m_records.at(i), list));
        m_list->insertWidget(m_list->count() - 1, new RuleLine(list));
    }
    // New buttons get their enabled state at once.
    updateButtons();
    // Checks again after the layout; this restart ends at the early return once all records have
    // rows or the end leaves the view.
    m_moreRows->start();
}

QWidget* HistoryView::recordBlock(const ChangeRecord& record, QWidget* parent)
{
    auto* block = new QWidget(parent);
    // The accessible name reads version, action and actor in one string.
    block->setAccessibleName(QStringLiteral("版本 ") + QString::number(record.snapshot.revision) + QStringLiteral("，")
                             + actionLabel(record.action) + QStringLiteral("，") + actorLabel(record.actor));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 19, 0, 19);
    layout->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->addWidget(PlainText::heading(QStringLiteral("版本 ") + QString::number(record.snapshot.revision),
                                    Fonts::system(12, QFont::DemiBold), Palette::Role::Ink, block));
    top->addWidget(PlainText::label(actionLabel(record.action), Fonts::system(11), Palette::Role::Secondary, block));
    top->addStretch(1);
    QLabel* actor = PlainText::label(actorLabel(record.actor), Fonts::system(10), Palette::Role::Secondary, block);
    top->addWidget(actor);
    layout->addLayout(top);

    auto* summary = new SelectableText(Fonts::system(13), Palette::Role::Ink, 5, block);
    summary->setFitsContent(true);
    summary->setContextMenuPolicy(Qt::NoContextMenu);
    summary->setText(record.snapshot.content.summary);
    layout->addWidget(summary);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(PlainText::label(timeLabel(record.timestamp), Fonts::system(10), Palette::Role::Secondary, block));
    bottom->addStretch(1);
    auto* revert = new QPushButton(QStringLiteral("还原到这一版"), block);
    revert->setFont(Fonts::system(11));
    revert->setAutoDefault(false);
    setPointingHand(revert);
    // The lambda holds its own copy of `record`, captured by value.
    connect(revert, &QPushButton::clicked, this, [this, record] { this->revert(record); });
    bottom->addWidget(revert);
    layout->addLayout(bottom);

    // The revision kept beside the button lets updateButtons compare it with the entry's current
    // revision.
    m_revertButtons.append({revert, record.snapshot.revision});
    return block;
}

void HistoryView::revert(const ChangeRecord& record)
{
    QPointer<HistoryView> sheet(this);
    AppModel* model = &m_model;
    // The revert goes on when the sheet is closed meanwhile: the toast then still says it was stored.
    m_model.revert(record, [sheet, model](bool stored) {
        // A revert that was not stored leaves the sheet open and posts no toast.
        if (!stored)
            return;
        // A sheet that is already hidden is not accepted again.
        if (sheet && sheet->isVisible())
            sheet->accept();
        model->notify(QStringLiteral("已还原内容，学习进度已保留"));
    });
}

void HistoryView::updateHeader()
{
    const std::optional<Entry>& entry = m_model.selectedEntry();
    // With no selection the subtitle repeats the window title.
    const QString title = entry ? entry->content.title : QStringLiteral("变更历史");
    m_subtitle->setText(title);
    // The subtitle is cut to one line, so the tooltip carries the full title.
    PlainToolTip::set(m_subtitle, title);
}

void HistoryView::updateButtons()
{
    const std::optional<Entry>& entry = m_model.selectedEntry();
    const bool saving = m_model.isSaving();
    // A button is off while saving, and off for the selected entry's current revision; with no
    // selection only saving counts.
    const auto enabled = [&](qint64 revision) { return !saving && !(entry && revision == entry->revision); };
    // A focused button that is disabled hands focus to the next one, which the scroll area scrolls into
    // view: disabling the buttons in turn would walk focus, and the list, down to the end. The list
    // takes the focus first and stays where the user left it.
    for (const auto& [button, revision] : std::as_const(m_revertButtons)) {
        if (focusWidget() == button && !enabled(revision))
            m_scroll->setFocus(Qt::OtherFocusReason);
    }
    // This second pass sets the state after focus has left any button about to be disabled.
    for (const auto& [button, revision] : std::as_const(m_revertButtons))
        button->setEnabled(enabled(revision));
}
