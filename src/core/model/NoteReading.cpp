/*
 * Turns a NoteReading's lists and counts into user-facing Chinese notes. refusalMessage groups
 * refusals by reason in first-seen order and writes one line per group, naming at most three
 * entries, plus on request a line listing up to 200; unreadNote adds the two unread counts and
 * says where they lay.
 */
#include "core/model/NoteReading.h"

#include "core/support/TextRules.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Titles named in a refusal's first line; the rest are counted.
constexpr qsizetype namedInMessage = 3;
// Titles named in the full list: more would only make a message no one reads, and cost its layout.
constexpr qsizetype namedInFullList = 200;

// A title too long to be one is cut where a title would end.
QString quoted(const QString& title)
{
    // A title over 200 characters is cut after its 200th grapheme boundary, so a character cluster
    // is never split; a 250-grapheme title shows its first 200 and then "…".
    constexpr qsizetype titleLimit = 200;
    QString shown = title;
    if (TextRules::hasMoreCharactersThan(title, titleLimit)) {
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, title);
        for (qsizetype i = 0; i < titleLimit; ++i)
            characters.toNextBoundary();
        shown = title.left(characters.position()) + QStringLiteral("…");
    }
    return QStringLiteral("「") + shown + QStringLiteral("」");
}

struct RefusalGroup {
    QString reason;
    qsizetype count = 0;
    QStringList titles;  // quoted; entries named by nothing are only counted
};

}

QString NoteReading::refusalMessage(bool everyTitle) const
{
    QList<RefusalGroup> groups;
    for (const NoteRefusal& refusal : refused) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const RefusalGroup& known) { return known.reason == refusal.reason; });
        if (group == groups.end()) {
            groups.append({refusal.reason, 0, {}});
            group = groups.end() - 1;
        }
        ++group->count;
        if (!refusal.title.isEmpty())
            group->titles.append(quoted(refusal.title));
        else if (refusal.line > 0)
            group->titles.append(QStringLiteral("第 %1 行").arg(refusal.line) + quoted(refusal.written));
    }

    QStringList lines;
    for (const RefusalGroup& group : std::as_const(groups)) {
        const QString named = group.titles.mid(0, namedInMessage).join(QString());
        if (group.count == 1)
            lines.append(named.isEmpty() ? group.reason : named + QStringLiteral("：") + group.reason);
        else
            lines.append(named + (named.isEmpty() ? QString() : QStringLiteral("等 ")) + QString::number(group.count)
                         + QStringLiteral(" 个词条：") + group.reason);
        // The full list appears only when the first line left titles out: a group with three names
        // or fewer never gets one.
        if (everyTitle && group.titles.size() > namedInMessage)
            lines.append(QStringLiteral("全部：") + group.titles.mid(0, namedInFullList).join(QString())
                         + (group.titles.size() > namedInFullList ? QStringLiteral("…") : QString()));
    }
    return lines.join(QLatin1Char('\n'));
}

QString NoteReading::unreadNote() const
{
    // Example: 3 lines before the first title and none under categories give "有 3
    // 行没有读入：第一个词条之前的文字。".
    const qsizetype unread = unreadBeforeFirstTitle + unreadUnderCategories;
    if (unread == 0)
        return {};
    QStringList where;
    if (unreadBeforeFirstTitle > 0)
        where.append(QStringLiteral("第一个词条之前的文字"));
    if (unreadUnderCategories > 0)
        where.append(QStringLiteral("分类标题下的文字"));
    return QStringLiteral("有 ") + QString::number(unread) + QStringLiteral(" 行没有读入：") + where.join(QStringLiteral("和"))
           + QStringLiteral("。");
}
