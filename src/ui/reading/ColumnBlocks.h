#pragma once

#include "core/model/Entry.h"

#include <QString>
#include <QUrl>

#include <optional>

// Which blocks of the reading column an entry shows, and the texts that depend on it. A function of
// the entry, the number of related entries shown, reading mode and whether the note is unsaved.
// Empty means length 0; blank means empty after trimming white space and line breaks.
struct ColumnBlocks {
    bool trashNotice = false;     // the entry is in the trash
    bool english = false;         // `english` is not empty
    bool masteryBadge = false;    // outside reading mode
    bool analogy = false;         // `analogy` is not empty (white space counts)
    bool deeper = false;          // "再深一层": `details` or `caveat` is not blank
    bool details = false;         // inside it: `details` is not empty
    bool caveat = false;          // inside it: `caveat` is not empty
    bool related = false;         // there are related entries
    QString relatedTitle;         // "拆开来看，更容易懂" for a comparison unit, else "把概念连起来"
    bool noteCardInline = false;  // outside reading mode
    bool noteDisclosure = false;  // "我的理解", in reading mode
    bool unsavedMarker = false;   // "尚未保存" beside "我的理解"
    QString sourceTitle;          // the source title, or "手动收录" when it is empty
    std::optional<QUrl> sourceLink;  // "打开来源"
    bool excerpt = false;         // `sourceExcerpt` is not empty
    bool sampleNotice = false;    // the source title names the built-in sample notes

    friend bool operator==(const ColumnBlocks&, const ColumnBlocks&) = default;
};

ColumnBlocks columnBlocks(const Entry& entry, qsizetype relatedCount, bool readingMode, bool unsaved);

// The address "打开来源" opens: only a complete http or https address with a host; anything else
// (another scheme such as javascript: or file:, no host, text that does not parse) gives none.
std::optional<QUrl> sourceLink(const QString& text);

// What "复制解释" copies: the title, a line feed, the summary, two line feeds and the analogy.
QString explanationText(const Entry& entry);

// "/  3 / 12": the one-based position in the collection and its size.
QString collectionPositionText(qsizetype position, qsizetype count);
