/*
 * Builds the export as one Markdown string: a title heading, then, for each entry that is not
 * deleted, a second-level heading with the English name in full-width parentheses and the summary.
 * After these come a bold-labelled block for each non-empty field, in a fixed order, and a
 * horizontal rule.
 */
#include "core/io/LibraryExport.h"

#include <array>
#include <utility>

namespace LibraryExport {

QString markdown(const LibraryArchive& archive)
{
    const QString lf(QLatin1Char('\n'));
    QString document = QStringLiteral("# 岚页概念词典") + lf + lf;
    for (const Entry& entry : archive.entries) {
        if (entry.deletedAt)
            continue;
        const EntryDraft& content = entry.content;
        document += QStringLiteral("## ") + content.title;
        if (!content.english.isEmpty())
            document += QStringLiteral("（") + content.english + QStringLiteral("）");
        document += lf + lf;
        document += content.summary + lf + lf;

        // The pointers refer into `content`, so the fields are not copied; the array order sets
        // the block order.
        const std::array<std::pair<QString, const QString*>, 6> blocks{{
            {QStringLiteral("打个比方"), &content.analogy},
            {QStringLiteral("再深一层"), &content.details},
            {QStringLiteral("比喻的边界"), &content.caveat},
            {QStringLiteral("来自哪里"), &content.sourceTitle},
            {QStringLiteral("来源链接"), &content.sourceURL},
            {QStringLiteral("我的理解"), &content.personalNote},
        }};
        for (const auto& [label, text] : blocks) {
            if (text->isEmpty())
                continue;
            document += QStringLiteral("**") + label + QStringLiteral("**") + lf + lf + *text + lf + lf;
        }
        // Every entry, the last one included, ends with a rule.
        document += QStringLiteral("---") + lf + lf;
    }
    return document;
}

}
