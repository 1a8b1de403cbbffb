/*
 * Lays out one entry's reading view as a vertical stack of blocks built once: trash notice, title
 * row, summary, analogy, a "再深一层" disclosure, related chips, the note card, the source disclosure
 * and the footer. After construction they are only refilled: update() asks columnBlocks() which
 * blocks apply to the entry, the number of related entries, reading mode and the unsaved flag,
 * then writes the texts and toggles each block. The note card is passed in and moved between an
 * inline holder and a disclosure as reading mode changes. Related chips are recreated only when
 * the related ids or titles change, and are then put into the Tab order where they appear.
 */
#include "ui/reading/ReadingColumn.h"

#include "app/AppModel.h"
#include "ui/common/ClickableDisclosure.h"
#include "ui/common/PlainText.h"
#include "ui/common/RoundedPanel.h"
#include "ui/common/RuleLine.h"
#include "ui/common/SelectableText.h"
#include "ui/common/TextButton.h"
#include "ui/reading/ConceptChip.h"
#include "ui/common/ConceptFlowLayout.h"
#include "ui/reading/NoteCard.h"
#include "ui/reading/ReadingButtons.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/common/SectionTitle.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/ThemeColors.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// `content` with `above` and `below` pixels around it; hiding the holder hides the space too.
QWidget* padded(QWidget* content, int above, int below, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, above, 0, below);
    layout->setSpacing(0);
    layout->addWidget(content);
    return holder;
}

// A symbol and a text, as a disclosure label or a caption (`heading`: its text is a heading).
QWidget* symbolLabel(const QString& symbol, const QString& text, const QFont& font, Palette::Role color,
                     bool heading = false)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    // The symbol's box is derived from the font's pixel size, so symbol and text line up at every
    // size used here.
    layout->addWidget(new SymbolView(symbol, Symbols::boxForFont(font.pixelSize()), color));
    layout->addWidget(heading ? PlainText::heading(text, font, color) : PlainText::label(text, font, color));
    layout->addStretch(1);
    row->setAccessibleName(text);
    return row;
}

// The mastery label in `accent` on a `selection` capsule, never wrapped or cut.
class MasteryBadge : public QLabel {
public:
    explicit MasteryBadge(QWidget* parent = nullptr) : QLabel(parent)
    {
        setFont(Fonts::system(10));
        setTextFormat(Qt::PlainText);
        setContentsMargins(10, 6, 10, 6);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAlignment(Qt::AlignCenter);
        ThemeColors::bindForeground(this, Palette::Role::Accent);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            // A radius of half the height gives fully round ends whatever the label's length.
            path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            painter.fillPath(path, Palette::selection());
        }
        QLabel::paintEvent(event);
    }
};

void setBlockVisible(QWidget* block, bool visible)
{
    // isVisibleTo(parent) reads the block's own hidden state even while the column itself is
    // hidden, and setVisible() is called only on a real change, which avoids show and hide events
    // and relayouts on every update.
    if (block->isVisibleTo(block->parentWidget()) != visible)
        block->setVisible(visible);
}

}

ReadingColumn::ReadingColumn(AppModel& model, NoteCard* noteCard, QWidget* parent)
    : QWidget(parent), m_model(model), m_card(noteCard)
{
    // The cap is the content width plus the horizontal padding, so the text itself is never wider
    // than maximumContentWidth.
    setMaximumWidth(maximumContentWidth + padding.left() + padding.right());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height-for-width lets wrapped text claim the height it needs at the width the column
    // actually gets.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    // The build calls run top to bottom in the order the blocks are seen; the final stretch keeps
    // them at the top when the column is taller than its content.
    buildTop(layout);
    buildDeeper(layout);
    buildRelated(layout);
    buildNote(layout);
    buildSource(layout);
    layout->addWidget(padded(new RuleLine, 0, 19, this));
    buildFooter(layout);
    layout->addStretch(1);
}

void ReadingColumn::buildTop(QVBoxLayout* layout)
{
    // The trash notice.
    auto* notice = new RoundedPanel(Palette::Role::Note, 8);
    auto* noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(13, 13, 13, 13);
    noticeRow->addWidget(symbolLabel(QStringLiteral("trash"), QStringLiteral("这个词条在废纸篓中"), Fonts::system(12),
                                     Palette::Role::Rust));
    noticeRow->addStretch(1);
    m_restore = new BorderedButton(QStringLiteral("恢复词条"), notice);
    noticeRow->addWidget(m_restore);
    // Restores the model's current selection, the entry this column is showing.
    connect(m_restore, &QAbstractButton::clicked, this, [this] { m_model.restoreSelected(); });
    m_trash = padded(notice, 0, 24, this);
    layout->addWidget(m_trash);

    // Title, English name, mastery badge.
    auto* titleRow = new QWidget(this);
    auto* row = new QHBoxLayout(titleRow);
    row->setContentsMargins(0, 0, 0, 29);
    row->setSpacing(16);
    auto* names = new QVBoxLayout;
    names->setSpacing(10);
    m_title = new SelectableText(Palette::title(), Palette::Role::Ink, 4);
    m_english = new SelectableText(Fonts::system(14), Palette::Role::Secondary, 0);
    names->addWidget(m_title);
    names->addWidget(m_english);
    row->addLayout(names, 1);
    m_badge = new MasteryBadge;
    // The badge is top-aligned with 8 pixels above it instead of being centred against the title
    // and English lines.
    m_badgeHolder = padded(m_badge, 8, 0, titleRow);
    row->addWidget(m_badgeHolder, 0, Qt::AlignTop);
    layout->addWidget(titleRow);

    // The explanation and the rule under it.
    m_summary = new SelectableText(Fonts::serif(25), Palette::Role::Accent, 8);
    layout->addWidget(padded(m_summary, 0, 30, this));
    layout->addWidget(padded(new RuleLine, 0, 29, this));

    // The analogy.
    m_analogyBlock = new QWidget(this);
    auto* analogy = new QVBoxLayout(m_analogyBlock);
    analogy->setContentsMargins(0, 0, 0, 29);
    analogy->setSpacing(13);
    analogy->addWidget(new SectionTitle(QStringLiteral("打个比方"), QStringLiteral("quote.bubble")));
    m_analogy = SelectableText::reading();
    analogy->addWidget(m_analogy);
    layout->addWidget(m_analogyBlock);
}

void ReadingColumn::buildDeeper(QVBoxLayout* layout)
{
    m_deeperBlock = new QWidget(this);
    auto* block = new QVBoxLayout(m_deeperBlock);
    block->setContentsMargins(0, 0, 0, 24);
    block->setSpacing(0);
    m_deeper = new ClickableDisclosure;
    m_deeper->setLabel(symbolLabel(QStringLiteral("square.stack.3d.up"), QStringLiteral("再深一层"),
                                   Fonts::system(13, QFont::Medium), Palette::Role::Ink));
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 15, 0, 5);
    contentLayout->setSpacing(18);
    m_details = SelectableText::reading();
    contentLayout->addWidget(m_details);
    m_caveatBox = new RoundedPanel(Palette::Role::Note, 8);
    auto* caveat = new QVBoxLayout(m_caveatBox);
    caveat->setContentsMargins(16, 16, 16, 16);
    caveat->setSpacing(8);
    caveat->addWidget(symbolLabel(QStringLiteral("scope"), QStringLiteral("比喻的边界"), Fonts::system(12, QFont::Medium),
                                  Palette::Role::Rust, true));
    m_caveat = new SelectableText(Fonts::system(13), Palette::Role::Secondary, 6);
    caveat->addWidget(m_caveat);
    contentLayout->addWidget(m_caveatBox);
    m_deeper->setContent(content);
    // Expansion is passed on through the column's own signal; the column does not keep it.
    connect(m_deeper, &ClickableDisclosure::expandedChanged, this, &ReadingColumn::technicalExpandedChanged);
    block->addWidget(padded(m_deeper, 15, 15, m_deeperBlock));
    // The rule sits inside the block, so it disappears together with the disclosure.
    block->addWidget(new RuleLine);
    layout->addWidget(m_deeperBlock);
}

void ReadingColumn::buildRelated(QVBoxLayout* layout)
{
    m_relatedBlock = new QWidget(this);
    auto* block = new QVBoxLayout(m_relatedBlock);
    block->setContentsMargins(0, 3, 0, 29);
    block->setSpacing(13);
    m_relatedTitle = new SectionTitle(QString(), QStringLiteral("point.3.connected.trianglepath.dotted"));
    block->addWidget(m_relatedTitle);
    m_chipArea = new QWidget;
    m_chipLayout = new ConceptFlowLayout(8, 8, m_chipArea);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height-for-width lets the chip area grow taller when its chips need more rows at a narrower
    // width.
    policy.setHeightForWidth(true);
    m_chipArea->setSizePolicy(policy);
    block->addWidget(m_chipArea);
    layout->addWidget(m_relatedBlock);
}

void ReadingColumn::buildNote(QVBoxLayout* layout)
{
    // Two holders exist for the one note card; placeNoteCard() puts the card in exactly one of
    // them.
    m_noteInline = new QWidget(this);
    auto* inlineLayout = new QVBoxLayout(m_noteInline);
    inlineLayout->setContentsMargins(0, 0, 0, 24);
    layout->addWidget(m_noteInline);

    m_noteDisclosureBlock = new QWidget(this);
    auto* block = new QVBoxLayout(m_noteDisclosureBlock);
    block->setContentsMargins(0, 0, 0, 24);
    m_noteDisclosure = new ClickableDisclosure;
    auto* label = new QWidget;
    auto* labelRow = new QHBoxLayout(label);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(8);
    labelRow->addWidget(symbolLabel(QStringLiteral("pencil.line"), QStringLiteral("我的理解"), Fonts::system(12),
                                    Palette::Role::Secondary));
    m_noteMarker = PlainText::label(QStringLiteral("尚未保存"), Fonts::system(12), Palette::Role::Rust);
    labelRow->addWidget(m_noteMarker);
    labelRow->addStretch(1);
    label->setAccessibleName(QStringLiteral("我的理解"));
    m_noteDisclosure->setLabel(label);
    m_noteContent = new QWidget;
    auto* content = new QVBoxLayout(m_noteContent);
    content->setContentsMargins(0, 12, 0, 0);
    m_noteDisclosure->setContent(m_noteContent);
    connect(m_noteDisclosure, &ClickableDisclosure::expandedChanged, this, &ReadingColumn::noteExpandedChanged);
    block->addWidget(m_noteDisclosure);
    layout->addWidget(m_noteDisclosureBlock);
    // Starts with the card inline; update() moves it once it knows the current reading mode.
    placeNoteCard(false);
}

void ReadingColumn::buildSource(QVBoxLayout* layout)
{
    m_source = new ClickableDisclosure;
    m_source->setLabel(symbolLabel(QStringLiteral("link"), QStringLiteral("来自哪里"), Fonts::system(12),
                                   Palette::Role::Secondary));
    auto* content = new QWidget;
    auto* source = new QVBoxLayout(content);
    source->setContentsMargins(0, 12, 0, 0);
    source->setSpacing(10);
    m_sourceTitle = PlainText::label(QString(), Fonts::system(12, QFont::Medium), Palette::Role::Ink);
    m_sourceTitle->setWordWrap(true);
    m_sourceTitle->setTextInteractionFlags(Qt::TextSelectableByMouse);
    source->addWidget(m_sourceTitle);
    m_link = new TextButton(QStringLiteral("打开来源"), Fonts::system(12), Palette::Role::Accent);
    source->addWidget(m_link);
    m_excerpt = new SelectableText(Fonts::system(12), Palette::Role::Secondary, 5);
    source->addWidget(m_excerpt);
    m_sample = PlainText::label(QStringLiteral("根据概念笔记整理的内置示例，补充了比喻边界；尚未关联文章原文。"), Fonts::system(10),
                                Palette::Role::Secondary);
    m_sample->setWordWrap(true);
    source->addWidget(m_sample);
    m_source->setContent(content);
    connect(m_source, &ClickableDisclosure::expandedChanged, this, &ReadingColumn::sourceExpandedChanged);
    connect(m_link, &QAbstractButton::clicked, this, [this] {
        // The button is hidden whenever columnBlocks() gives no link, and this check keeps a click
        // from opening anything in that case.
        if (m_blocks.sourceLink)
            QDesktopServices::openUrl(*m_blocks.sourceLink);
    });
    layout->addWidget(padded(m_source, 0, 30, this));
}

void ReadingColumn::buildFooter(QVBoxLayout* layout)
{
    auto* footer = new QHBoxLayout;
    m_previous = new TextButton(QStringLiteral("上一条"), Fonts::system(11), Palette::Role::Accent, this);
    m_previous->setSymbol(QStringLiteral("arrow.left"));
    m_next = new TextButton(QStringLiteral("下一条"), Fonts::system(11), Palette::Role::Accent, this);
    m_next->setSymbol(QStringLiteral("arrow.right"), TextButton::SymbolSide::After, 8);
    footer->addWidget(m_previous);
    footer->addStretch(1);
    footer->addWidget(m_next);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { m_model.selectPrevious(); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { m_model.selectNext(); });
    layout->addLayout(footer);
}

void ReadingColumn::placeNoteCard(bool readingMode)
{
    // Returns early only when the card already has a parent and sits in the holder for this mode;
    // a card with no parent is always placed.
    if (m_card->parentWidget() && m_cardInDisclosure == readingMode)
        return;
    m_cardInDisclosure = readingMode;
    QWidget* holder = readingMode ? m_noteContent : m_noteInline;
    // addWidget() reparents the card into the chosen holder, taking it out of the other one.
    holder->layout()->addWidget(m_card);
    m_card->setReadingMode(readingMode);
    // Reparenting hides a widget, so it has to be shown again after each move.
    m_card->show();
}

void ReadingColumn::update(const Entry& entry, bool unsaved)
{
    const bool readingMode = m_model.isReadingMode();
    const QList<Entry>& related = m_model.relatedEntries();
    // Recomputed on every update; the number of related entries feeds the related title and
    // whether the related block shows.
    m_blocks = columnBlocks(entry, related.size(), readingMode, unsaved);
    const EntryDraft& content = entry.content;

    setBlockVisible(m_trash, m_blocks.trashNotice);
    m_title->setText(content.title);
    m_english->setText(content.english);
    setBlockVisible(m_english, m_blocks.english);
    m_badge->setText(::label(entry.mastery));
    setBlockVisible(m_badgeHolder, m_blocks.masteryBadge);
    m_summary->setText(content.summary);
    m_analogy->setText(content.analogy);
    setBlockVisible(m_analogyBlock, m_blocks.analogy);

    m_details->setText(content.details);
    // Details and the caveat are toggled separately inside the "再深一层" block, which columnBlocks()
    // can also hide as a whole.
    setBlockVisible(m_details, m_blocks.details);
    m_caveat->setText(content.caveat);
    setBlockVisible(m_caveatBox, m_blocks.caveat);
    setBlockVisible(m_deeperBlock, m_blocks.deeper);

    m_relatedTitle->setTitle(m_blocks.relatedTitle);
    updateChips();
    setBlockVisible(m_relatedBlock, m_blocks.related);

    // Moved before the holders are toggled, so the visibility applied next affects the holder that
    // now contains the card.
    placeNoteCard(readingMode);
    setBlockVisible(m_noteInline, m_blocks.noteCardInline);
    setBlockVisible(m_noteDisclosureBlock, m_blocks.noteDisclosure);
    setBlockVisible(m_noteMarker, m_blocks.unsavedMarker);

    // The source title comes from the computed blocks rather than straight from the entry's
    // content.
    PlainText::setText(m_sourceTitle, m_blocks.sourceTitle);
    setBlockVisible(m_link, m_blocks.sourceLink.has_value());
    m_excerpt->setText(content.sourceExcerpt);
    setBlockVisible(m_excerpt, m_blocks.excerpt);
    setBlockVisible(m_sample, m_blocks.sampleNotice);

    m_previous->setEnabled(m_model.canSelectPrevious());
    m_next->setEnabled(m_model.canSelectNext());
}

void ReadingColumn::updateChips()
{
    // Ids and titles are compared together, so a renamed related entry rebuilds the chips just as
    // an added or removed one does.
    QList<std::pair<QString, QString>> wanted;
    for (const Entry& entry : m_model.relatedEntries())
        wanted.append({entry.id, entry.content.title});
    // An unchanged list keeps the existing chips instead of deleting and recreating them on every
    // update.
    if (wanted == m_chipEntries)
        return;
    m_chipEntries = wanted;
    for (ConceptChip* chip : std::as_const(m_chips))
        delete chip;
    m_chips.clear();
    for (const auto& [id, title] : std::as_const(wanted)) {
        auto* chip = new ConceptChip(title, m_chipArea);
        // Each lambda keeps its own copy of the id, so every chip navigates to its own entry after
        // the loop's bindings are gone.
        connect(chip, &QAbstractButton::clicked, this, [this, id = id] { m_model.navigateToRelated(id); });
        m_chipLayout->addWidget(chip);
        m_chips.append(chip);
    }
    // A new widget joins the end of the window's Tab order: put the chips where they are seen, after the
    // last control before their area.
    QWidget* before = m_chipArea->previousInFocusChain();
    while (before != m_chipArea && before->focusPolicy() == Qt::NoFocus)
        before = before->previousInFocusChain();
    for (ConceptChip* chip : std::as_const(m_chips)) {
        // Chains before, then chip 1, then chip 2 and so on, so Tab moves through the chips in
        // their order on screen.
        QWidget::setTabOrder(before, chip);
        before = chip;
    }
}
