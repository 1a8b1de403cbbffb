/*
 * Sorts the lines of a Markdown text, fed to take in order, into text, fence and code; the open
 * fence's character and run length persist between calls, and a length of zero means no block is
 * open.
 */
#include "core/io/CodeFence.h"

#include "core/support/TextRules.h"

namespace {

qsizetype leadingSpaces(const QString& line)
{
    qsizetype count = 0;
    while (count < line.size() && line.at(count) == u' ')
        ++count;
    return count;
}

}

CodeFence::Line CodeFence::take(const QString& line)
{
    const Line inside = m_length > 0 ? Line::Code : Line::Text;
    const qsizetype indent = leadingSpaces(line);
    // Four or more leading spaces never make a fence.
    if (indent > 3)
        return inside;
    const QChar marker = indent < line.size() ? line.at(indent) : QChar();
    if (marker != u'`' && marker != u'~')
        return inside;
    qsizetype end = indent;
    while (end < line.size() && line.at(end) == marker)
        ++end;
    const qsizetype length = end - indent;
    if (m_length > 0) {
        // Inside a ``` block, "``" or "~~~" stays code, while "````" with only spaces after it
        // closes it.
        if (marker != m_marker || length < m_length || !TextRules::trimmedWhiteSpace(line.mid(end)).isEmpty())
            return Line::Code;
        m_length = 0;
        return Line::Fence;
    }
    // The info string of a backtick fence holds no backtick (otherwise the line is inline code).
    if (length < 3 || (marker == u'`' && line.indexOf(marker, end) >= 0))
        return Line::Text;
    m_marker = marker;
    m_length = length;
    return Line::Fence;
}
