#include "core/sqlite/JsonTextSet.h"

#include <QString>

#include <algorithm>

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The value of four hexadecimal digits, or -1.
int hex4(std::string_view digits)
{
    if (digits.size() < 4)
        return -1;
    int value = 0;
    for (const char c : digits.substr(0, 4)) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

}

JsonTextSet::JsonTextSet(const QSet<QByteArray>& texts)
    : m_texts(texts)
{
    bool first = true;
    for (const QByteArray& text : texts) {
        // A text that is not valid UTF-8, or that holds U+FFFD, could equal a value only once both
        // are read as characters: the caller's own comparison. Everything is a candidate then.
        const QString characters = QString::fromUtf8(text);
        if (characters.toUtf8() != text || characters.contains(QChar::ReplacementCharacter))
            m_everything = true;
        m_shortest = first ? text.size() : std::min(m_shortest, text.size());
        m_longest = std::max(m_longest, text.size());
        first = false;
    }
}

bool JsonTextSet::foundIn(std::string_view json) const
{
    if (m_texts.isEmpty())
        return false;
    if (m_everything)
        return true;
    for (std::size_t at = 0;;) {
        const std::size_t open = json.find('"', at);
        if (open == std::string_view::npos)
            return false;
        // The closing quote is the next one that an even number of backslashes precedes.
        std::size_t close = open + 1;
        for (;; ++close) {
            close = json.find('"', close);
            if (close == std::string_view::npos)
                return false;
            std::size_t backslashes = 0;
            while (close - backslashes > open + 1 && json[close - 1 - backslashes] == '\\')
                ++backslashes;
            if (backslashes % 2 == 0)
                break;
        }
        const std::string_view value = json.substr(open + 1, close - open - 1);
        at = close + 1;
        std::size_t next = at;
        while (next < json.size() && isJsonSpace(json[next]))
            ++next;
        if (next < json.size() && json[next] == ':')
            continue;  // a member name
        if (contains(value, value.find('\\') != std::string_view::npos))
            return true;
    }
}

bool JsonTextSet::contains(std::string_view value, bool escaped) const
{
    const auto size = qsizetype(value.size());
    if (size < m_shortest)
        return false;  // reading its escapes never lengthens a value
    if (!escaped)
        return size <= m_longest && m_texts.contains(QByteArray::fromRawData(value.data(), size));

    // The value with its escapes read as json_tree() reads them, as long as it can still be a text
    // of the set; the whole value is read all the same, for the escapes that decide on their own.
    QByteArray read;
    bool fits = true;
    const auto add = [&](std::string_view bytes) {
        fits = fits && read.size() + qsizetype(bytes.size()) <= m_longest;
        if (fits)
            read.append(bytes.data(), qsizetype(bytes.size()));
    };
    for (std::size_t at = 0;;) {
        const std::size_t backslash = value.find('\\', at);
        if (backslash == std::string_view::npos) {
            add(value.substr(at));
            break;
        }
        add(value.substr(at, backslash - at));
        if (backslash + 1 >= value.size())
            return true;  // not JSON
        const char kind = value[backslash + 1];
        at = backslash + 2;
        if (kind != 'u') {
            const char c = kind == 'b' ? '\b' : kind == 'f' ? '\f' : kind == 'n' ? '\n' : kind == 'r' ? '\r' : kind == 't' ? '\t' : kind;
            add(std::string_view(&c, 1));
            continue;
        }
        const int code = hex4(value.substr(at));
        at += 4;
        // NUL and the halves of surrogate pairs: SQLite's own reading; count them as found.
        if (code <= 0 || (code >= 0xD800 && code <= 0xDFFF))
            return true;
        char bytes[3];
        qsizetype count = 0;
        if (code < 0x80) {
            bytes[count++] = char(code);
        } else if (code < 0x800) {
            bytes[count++] = char(0xC0 | (code >> 6));
            bytes[count++] = char(0x80 | (code & 0x3F));
        } else {
            bytes[count++] = char(0xE0 | (code >> 12));
            bytes[count++] = char(0x80 | ((code >> 6) & 0x3F));
            bytes[count++] = char(0x80 | (code & 0x3F));
        }
        add(std::string_view(bytes, std::size_t(count)));
    }
    return fits && read.size() >= m_shortest && m_texts.contains(read);
}
