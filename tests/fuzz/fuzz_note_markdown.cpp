// Markdown reading notes: `LibraryImport::readMarkdown` and `parseMarkdown` on any text.
#include "FuzzSupport.h"

#include "core/io/CodeFence.h"
#include "core/io/InlineText.h"
#include "core/io/LibraryImport.h"
#include "core/io/NoteSummary.h"
#include "core/support/TextRules.h"

#include <optional>

using namespace FuzzSupport;

namespace {

// A line or a body that reads as written is not given to the CommonMark parser: the parser must read
// it the same way.
void readAsWrittenAsParsed(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || TextRules::isLineBreak(text.at(i).unicode())) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines = lines.mid(0, 64);
    QList<CodeFence::Line> kinds;
    CodeFence fence;
    for (const QString& line : std::as_const(lines)) {
        kinds.append(fence.take(line));
        const InlineText fast = InlineText::ofLine(line);
        const InlineText parsed = InlineText::parsedLine(line);
        require(InlineText::trimmedVisible(fast.lines.value(0).text) == InlineText::trimmedVisible(parsed.lines.value(0).text)
                    && fast.webLink == parsed.webLink,
                "a line reads otherwise than the parser reads it", line.toUtf8());
    }
    const NoteSummary summary;
    require(summary.of(lines, kinds) == summary.parsedOf(lines, kinds), "a summary reads otherwise than the parser reads it");
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    readAsWrittenAsParsed(text);
    std::optional<NoteReading> reading;
    const QString failure = refusalOf([&] { reading = LibraryImport::readMarkdown(text); });
    std::optional<ImportBatch> batch;
    const QString refusal = refusalOf([&] { batch = LibraryImport::parseMarkdown(text); });
    if (!reading) {
        require(!failure.isEmpty(), "readMarkdown failed without a message");
        require(!batch && refusal == failure, "parseMarkdown and readMarkdown fail differently");
        return 0;
    }
    // Every line with text is read at most once: the unread ones are fewer than the lines.
    require(reading->unreadBeforeFirstTitle >= 0 && reading->unreadUnderCategories >= 0
                && reading->unreadBeforeFirstTitle + reading->unreadUnderCategories <= text.size() + 1,
            "more lines unread than the text has");
    require(reading->unreadNote().isEmpty() == (reading->unreadBeforeFirstTitle + reading->unreadUnderCategories == 0),
            "the unread note disagrees with the counts");
    if (!reading->batch) {
        require(!reading->refused.isEmpty(), "no batch and nothing refused");
        require(!batch, "parseMarkdown read what readMarkdown refused");
        require(refusal == reading->refusalMessage(), "parseMarkdown refuses with another message", refusal.toUtf8());
        require(!refusal.isEmpty(), "a refusal without a message");
        // The full listing only adds lines.
        require(reading->refusalMessage(true).startsWith(refusal.section(QLatin1Char('\n'), 0, 0)),
                "the full listing begins otherwise");
        for (const NoteRefusal& one : std::as_const(reading->refused))
            require(!one.reason.isEmpty(), "an entry refused without a reason");
        return 0;
    }
    require(reading->refused.isEmpty(), "a batch read with refused entries");
    require(batch.has_value() && refusal.isEmpty(), "parseMarkdown refused what readMarkdown read", refusal.toUtf8());
    require(!batch->entries.isEmpty(), "a parsed note has no entries");
    require(batch->collectionTitle.has_value(), "a parsed note has no collection title");
    require(!batch->collectionSubtitle.has_value(), "a parsed note has a collection subtitle");
    // The drafts are already validated: validating again refuses nothing and changes nothing. A title
    // and a summary are one line each.
    for (const EntryDraft& draft : std::as_const(batch->entries)) {
        require(!draft.title.contains(QLatin1Char('\n')) && !draft.summary.contains(QLatin1Char('\n')),
                "a title or summary of more than one line", stored(draft.toJson()));
        std::optional<EntryDraft> again;
        const QString second = refusalOf([&] { again = draft.validated(); });
        require(again.has_value(), "a parsed draft fails validation", second.toUtf8());
        require(stored(again->toJson()) == stored(draft.toJson()), "validating a parsed draft changes it",
                stored(draft.toJson()));
    }
    return 0;
}
