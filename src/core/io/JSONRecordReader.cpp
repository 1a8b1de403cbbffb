/*
 * Reads a file descriptor in fixed-size chunks and cuts out one complete JSON value at a time.
 * `fill` keeps an unread byte at `m_offset` in `m_buffer` and reads again only once the buffer is
 * used up. `byte`, `peek` and `consume` move over that shared offset, and `value` scans from it,
 * tracking string state and a stack of expected closing brackets until the value ends. A value
 * that spans chunks builds up in the returned array, so memory holds one chunk plus the value.
 */
#include "core/io/JSONRecordReader.h"

#include "core/model/LibraryError.h"
#include "core/support/DescribedError.h"

#include <cerrno>
#include <unistd.h>

namespace {

LibraryError malformed()
{
    return LibraryError::invalid(QStringLiteral("备份 JSON 不完整或格式无效。"));
}

LibraryError tooLarge()
{
    return LibraryError::invalid(QStringLiteral("备份中的单条记录过大。"));
}

}

// The size is clamped to at least 1 because a read of zero bytes returns 0, which `fill` would
// take for the end of the file.
JSONRecordReader::JSONRecordReader(int fd, QString path, qsizetype chunkSize)
    : m_fd(fd), m_path(std::move(path)), m_chunkSize(chunkSize < 1 ? 1 : chunkSize)
{
}

JSONRecordReader::~JSONRecordReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool JSONRecordReader::fill()
{
    // While unread bytes remain no read happens, so buffered bytes are never dropped.
    if (m_offset < m_buffer.size())
        return true;
    m_buffer.resize(m_chunkSize);
    m_offset = 0;
    ssize_t count;
    // A read interrupted by a signal is retried; any other error throws.
    do {
        count = ::read(m_fd, m_buffer.data(), size_t(m_chunkSize));
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        // errno is saved before `clear` and the error's construction, since later calls may
        // overwrite it.
        const int code = errno;
        m_buffer.clear();
        throw FileSystemError(code, m_path, QStringLiteral("读取文件"));
    }
    // A read of zero bytes leaves the buffer empty and reports the end of the file.
    m_buffer.resize(count);
    return count > 0;
}

std::optional<char> JSONRecordReader::byte()
{
    if (!fill())
        return std::nullopt;
    return m_buffer.at(m_offset);
}

void JSONRecordReader::consume()
{
    if (m_offset < m_buffer.size())
        ++m_offset;
}

std::optional<char> JSONRecordReader::peek()
{
    while (fill()) {
        const char c = m_buffer.at(m_offset);
        if (!isWhiteSpace(c))
            return c;
        ++m_offset;
    }
    return std::nullopt;
}

QByteArray JSONRecordReader::value(qsizetype limit)
{
    const std::optional<char> first = peek();
    if (!first)
        throw malformed();
    // A string or container is complete when its closing byte has been taken; a bare scalar
    // (number, true, false, null) when the byte after it is a delimiter, which stays unread.
    const bool closesItself = *first == '"' || *first == '[' || *first == '{';

    QByteArray collected;
    char expected[maximumNesting + 1];
    int depth = 0;
    bool inString = false;
    bool escaped = false;

    for (;;) {
        if (!fill()) {
            // Only a finished value may end at the end of the file: `42` does, while `"ab` or `[1`
            // throws.
            if (!inString && !collected.isEmpty() && depth == 0)
                return collected;
            throw malformed();
        }
        // Scan the buffered run in place and append it in one piece.
        const char* data = m_buffer.constData();
        const qsizetype end = m_buffer.size();
        const qsizetype start = m_offset;
        for (qsizetype i = start; i < end; ++i) {
            const char c = data[i];
            // The bytes of the value before `c`: those already collected plus those scanned in
            // this run.
            const qsizetype count = collected.size() + (i - start);
            // `count > 0` keeps the first byte from ending the value, so a scalar stops only at a
            // later delimiter.
            if (!inString && depth == 0 && count > 0
                && (closesItself || isWhiteSpace(c) || c == ',' || c == ']' || c == '}')) {
                collected.append(data + start, i - start);
                m_offset = i;
                return collected;
            }
            // The check runs after the end test, so a value of exactly `limit` bytes passes: with
            // limit 3, `abc,` returns `abc` and `abcd` throws.
            if (count >= limit)
                throw tooLarge();
            if (inString) {
                // The byte after a backslash is skipped, so `\"` does not close the string.
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                if (depth == maximumNesting)
                    throw malformed();
                // The depth cap keeps `expected` in bounds.
                expected[depth++] = c == '[' ? ']' : '}';
            } else if (c == ']' || c == '}') {
                // A closer that does not match its opener, as in `[}`, is malformed.
                if (depth == 0 || expected[depth - 1] != c)
                    throw malformed();
                --depth;
            }
        }
        // The whole run belongs to the value; moving the offset to the end makes the next `fill`
        // read a new chunk.
        collected.append(data + start, end - start);
        m_offset = end;
    }
}
