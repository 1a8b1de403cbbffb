#pragma once

#include "core/model/ImportBatch.h"

#include <QList>
#include <QString>

#include <optional>

// A Markdown entry that cannot be imported: the title it is named by (empty when it has none) and why,
// a message of `EntryDraft::validated()`. An entry without a title is named by the line its title
// stands on: its number (from 1) and the line as written.
struct NoteRefusal {
    QString title;
    QString reason;
    qsizetype line = 0;
    QString written;
};

// What the Markdown reader made of a note text. All or nothing: either the batch is present, or the
// entries that refuse it are listed, every one of them.
struct NoteReading {
    std::optional<ImportBatch> batch;
    QList<NoteRefusal> refused;
    // Lines with text that reached no entry, title or category. Blank lines and thematic breaks are
    // not counted: an entry drops them as well. Category headings (with numbered titles) that no title
    // follows are unread too: they head nothing.
    qsizetype unreadBeforeFirstTitle = 0;
    // From the first title on, with numbered titles: the lines under a category heading up to the next
    // title, and the category heading no title follows. The preview names them "分类标题下的文字".
    qsizetype unreadUnderCategories = 0;

    // A line per reason, in the order the reasons first occur: "「甲」：请写下一句话解释。" for one
    // entry, "「甲」「乙」「丙」等 20 个词条：请写下一句话解释。" for several; an entry without a title
    // is named "第 3 行「2. **  **」". With `everyTitle`, a line
    // that names only some of its entries is followed by one that lists them, "全部：「甲」「乙」…",
    // up to 200 titles and then "…". Empty when nothing is refused.
    QString refusalMessage(bool everyTitle = false) const;
    // "有 870 行没有读入：第一个词条之前的文字和分类标题下的文字。"; empty when nothing was left unread.
    QString unreadNote() const;
};
