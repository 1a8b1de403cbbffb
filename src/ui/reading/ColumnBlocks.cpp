/*
 * Derives the reading column's block flags and texts for an entry, filters a source address down
 * to http or https with a host, and formats the copied explanation and the collection position.
 */
#include "ui/reading/ColumnBlocks.h"

namespace {

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

}

ColumnBlocks columnBlocks(const Entry& entry, qsizetype relatedCount, bool readingMode, bool unsaved)
{
    const EntryDraft& content = entry.content;
    ColumnBlocks blocks;
    blocks.trashNotice = entry.deletedAt.has_value();
    blocks.english = !content.english.isEmpty();
    blocks.masteryBadge = !readingMode;
    blocks.analogy = !content.analogy.isEmpty();
    // "deeper" tests blank text but its parts test empty text. With `details` as "  " and `caveat`
    // as "x", both parts show.
    blocks.deeper = !isBlank(content.details) || !isBlank(content.caveat);
    blocks.details = blocks.deeper && !content.details.isEmpty();
    blocks.caveat = blocks.deeper && !content.caveat.isEmpty();
    blocks.related = relatedCount > 0;
    blocks.relatedTitle = content.kind == EntryKind::Comparison ? QStringLiteral("拆开来看，更容易懂")
                                                                : QStringLiteral("把概念连起来");
    blocks.noteCardInline = !readingMode;
    blocks.noteDisclosure = readingMode;
    blocks.unsavedMarker = readingMode && unsaved;
    blocks.sourceTitle = content.sourceTitle.isEmpty() ? QStringLiteral("手动收录") : content.sourceTitle;
    blocks.sourceLink = sourceLink(content.sourceURL);
    blocks.excerpt = !content.sourceExcerpt.isEmpty();
    // Only these two exact titles mark sample notes.
    blocks.sampleNotice = content.sourceTitle == u"用户提供的概念笔记" || content.sourceTitle == u"示例概念笔记";
    return blocks;
}

std::optional<QUrl> sourceLink(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // StrictMode makes `isValid` reject addresses with characters that the tolerant parser would
    // repair.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString explanationText(const Entry& entry)
{
    return entry.content.title + QLatin1Char('\n') + entry.content.summary + QStringLiteral("\n\n") + entry.content.analogy;
}

QString collectionPositionText(qsizetype position, qsizetype count)
{
    // The position is zero-based, so position 2 of 12 gives "/  3 / 12".
    return QStringLiteral("/  %1 / %2").arg(position + 1).arg(count);
}
