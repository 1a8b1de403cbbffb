/*
 * Builds the review card as one column with no spacing of its own: prompt, title, English name,
 * source row, a rule, and then either the hint with its reveal button or the revealed part
 * (summary, analogy, last note, question, three ratings). The card never reveals itself: the
 * reveal button only emits revealRequested, and setRevealed switches between the hint and the
 * revealed part. setEntry fills every text, hides the source row or the note box when its text is
 * empty, and keeps a copy of the entry that the rating signals carry.
 */
#include "ui/review/ReviewCard.h"

#include "ui/common/MossButton.h"
#include "ui/common/RoundedPanel.h"
#include "ui/common/RuleLine.h"
#include "ui/common/SectionTitle.h"
#include "ui/common/SelectableText.h"
#include "ui/common/TextBlock.h"
#include "ui/review/RatingButton.h"
#include "ui/review/ReviewView.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/SymbolView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// `content` with `padding` pixels of empty space below it; hiding the holder hides both.
QWidget* padBelow(QWidget* content, int padding, QWidget* parent)
{
    // The outer layouts have zero spacing, so every gap between blocks comes from these bottom
    // margins or from explicit addSpacing.
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, padding);
    layout->setSpacing(0);
    layout->addWidget(content);
    return holder;
}

TextBlock* textBlock(const QFont& font, Palette::Role color, qreal lineSpacing, QWidget* parent)
{
    // Starts empty and is styled afterwards; the single-line texts pass a line spacing of 0.
    auto* block = new TextBlock({}, parent);
    block->setFont(font);
    block->setColor(color);
    block->setLineSpacing(lineSpacing);
    return block;
}

}

ReviewCard::ReviewCard(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* prompt = textBlock(Fonts::serif(25), Palette::Role::Ink, 0, this);
    prompt->setText(QStringLiteral("试着，用自己的话说说。"));
    layout->addWidget(padBelow(prompt, 35, this));

    m_title = textBlock(Palette::title(), Palette::Role::Ink, 0, this);
    layout->addWidget(padBelow(m_title, 10, this));

    // An empty English name still keeps its space below.
    m_english = textBlock(Fonts::system(14), Palette::Role::Secondary, 0, this);
    layout->addWidget(m_english);
    layout->addSpacing(30);

    auto* source = new QWidget(this);
    auto* sourceLayout = new QHBoxLayout(source);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->setSpacing(5);
    auto* book = new SymbolView(QStringLiteral("text.book.closed"), Symbols::boxForFont(11), Palette::Role::Secondary,
                                Symbols::Weight::Regular, source);
    // Top-aligned so the book stays beside the first line when a long source title wraps.
    sourceLayout->addWidget(book, 0, Qt::AlignTop);
    m_source = textBlock(Fonts::system(11), Palette::Role::Secondary, 0, source);
    // Stretch 1 gives the text all the width the symbol does not take.
    sourceLayout->addWidget(m_source, 1);
    // Wrapped so that hiding the row for an empty source title also removes its 30-pixel gap.
    m_sourceRow = padBelow(source, 30, this);
    layout->addWidget(m_sourceRow);

    layout->addWidget(padBelow(new RuleLine(this), 30, this));

    // The hint: think first, then look.
    m_hint = new QWidget(this);
    auto* hintLayout = new QVBoxLayout(m_hint);
    hintLayout->setContentsMargins(0, 20, 0, 20);
    hintLayout->setSpacing(18);
    auto* hintText = textBlock(Fonts::system(15), Palette::Role::Secondary, 8, m_hint);
    hintText->setText(QStringLiteral("先别急着看答案。\n想一个比喻，或者回想它在文章里做了什么。"));
    hintLayout->addWidget(hintText);
    m_reveal = new MossButton(QStringLiteral("看看解释"), m_hint);
    m_reveal->setSymbol(QStringLiteral("eye"));
    // The label (text and symbol) is at least 115 pixels wide; the face adds its padding.
    m_reveal->setMinimumWidth(115 + 2 * 17);
    hintLayout->addSpacing(12);
    hintLayout->addWidget(m_reveal, 0, Qt::AlignLeft);
    layout->addWidget(m_hint);
    // Only forwarded; whoever handles revealRequested must call setRevealed(true).
    connect(m_reveal, &QAbstractButton::clicked, this, &ReviewCard::revealRequested);

    // The revealed part.
    m_revealedPart = new QWidget(this);
    auto* revealed = new QVBoxLayout(m_revealedPart);
    revealed->setContentsMargins(0, 0, 0, 0);
    revealed->setSpacing(0);
    m_summary = textBlock(Fonts::serif(24), Palette::Role::Accent, 8, m_revealedPart);
    revealed->addWidget(padBelow(m_summary, 24, m_revealedPart));
    m_analogy = SelectableText::reading(m_revealedPart);
    revealed->addWidget(padBelow(m_analogy, 25, m_revealedPart));

    auto* noteBox = new RoundedPanel(Palette::Role::Note, 9, m_revealedPart);
    auto* noteLayout = new QVBoxLayout(noteBox);
    noteLayout->setContentsMargins(18, 18, 18, 18);
    noteLayout->setSpacing(10);
    noteLayout->addWidget(new SectionTitle(QStringLiteral("你上次的理解"), QStringLiteral("pencil.line"), noteBox), 0,
                          Qt::AlignLeft);
    m_note = SelectableText::reading(noteBox);
    noteLayout->addWidget(m_note);
    m_noteBox = padBelow(noteBox, 28, m_revealedPart);
    revealed->addWidget(m_noteBox);

    auto* question = textBlock(Fonts::system(12), Palette::Role::Secondary, 0, m_revealedPart);
    question->setText(QStringLiteral("现在，你理解到哪一步？"));
    revealed->addWidget(padBelow(question, 14, m_revealedPart));

    m_ratingRow = new QWidget(m_revealedPart);
    auto* ratings = new QHBoxLayout(m_ratingRow);
    ratings->setContentsMargins(0, 0, 0, 0);
    ratings->setSpacing(10);
    // The index into this table is the rating number emitted, 0 to 2; the third subtitle is empty
    // here because setEntry fills it in for each entry.
    const struct {
        const char16_t* title;
        const char16_t* subtitle;
        Palette::Role face;
    } rows[] = {
        {u"还没懂", u"10 分钟后", Palette::Role::Note},
        {u"有点模糊", u"2 天后", Palette::Role::Note},
        {u"能讲明白", u"", Palette::Role::Selection},
    };
    for (int rating = 0; rating < 3; ++rating) {
        auto* button = new RatingButton(QString::fromUtf16(rows[rating].title), QString::fromUtf16(rows[rating].subtitle),
                                        rows[rating].face, m_ratingRow);
        // Equal stretch together with the buttons' Ignored width gives each rating a third of the
        // row after the two 10-pixel gaps.
        ratings->addWidget(button, 1);
        m_ratings.append(button);
        // Emits the entry held at click time, that is, the last one given to setEntry, or a
        // default Entry if setEntry has not been called yet.
        connect(button, &QAbstractButton::clicked, this, [this, rating] { Q_EMIT ratingRequested(m_entry, rating); });
    }
    revealed->addWidget(m_ratingRow);
    layout->addWidget(m_revealedPart);

    // A new card starts with the hint shown and the ratings hidden.
    setRevealed(false);
}

void ReviewCard::setEntry(const Entry& entry)
{
    m_entry = entry;
    const EntryDraft& content = entry.content;
    m_title->setText(content.title);
    m_english->setText(content.english);
    m_source->setText(content.sourceTitle);
    m_sourceRow->setVisible(!content.sourceTitle.isEmpty());
    m_summary->setText(content.summary);
    m_analogy->setText(content.analogy);
    m_note->setText(content.personalNote);
    // The note box, with its 28-pixel gap, shows only when there is a personal note.
    m_noteBox->setVisible(!content.personalNote.isEmpty());
    // The third rating's subtitle depends on the entry's review count: if reviewIntervalDays
    // returns 4, it reads "4 天后"; the first two subtitles stay fixed.
    m_ratings[2]->setSubtitle(QString::number(reviewIntervalDays(entry.reviewCount)) + QStringLiteral(" 天后"));
}

void ReviewCard::setRevealed(bool revealed)
{
    // Leaves the ratings' enabled state as it was; setRatingsEnabled sets it separately.
    m_revealed = revealed;
    m_hint->setVisible(!revealed);
    m_revealedPart->setVisible(revealed);
}

void ReviewCard::setRatingsEnabled(bool enabled)
{
    // Disabling the row disables all three buttons through their parent, and each one then paints
    // its texts faded.
    m_ratingRow->setEnabled(enabled);
}

RatingButton* ReviewCard::ratingButton(int rating) const
{
    // QList::value returns nullptr for a rating outside 0 to 2.
    return m_ratings.value(rating);
}
