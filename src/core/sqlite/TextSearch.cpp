#include "core/sqlite/TextSearch.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TextSearch {

namespace {

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// How many characters begin in `bytes`, counted as instr() counts them: every byte that is not a
// continuation byte.
std::int64_t characterStarts(std::string_view bytes)
{
    std::int64_t count = 0;
    for (const char byte : bytes)
        count += isContinuation(byte) ? 0 : 1;
    return count;
}

char lowerAscii(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? char(byte + ('a' - 'A')) : byte;
}

// The bytes as they are.
struct Exact {
    static char byte(char c) { return c; }
    static bool equal(const char* s, const char* folded, std::size_t n) { return std::memcmp(s, folded, n) == 0; }
#if defined(__SSE2__)
    static __m128i block(__m128i v) { return v; }
#endif
};

// The bytes with A-Z read as a-z, as SQLite's lower() turns them.
struct FoldAscii {
    static char byte(char c) { return lowerAscii(c); }
    static bool equal(const char* s, const char* folded, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            if (lowerAscii(s[i]) != folded[i])
                return false;
        }
        return true;
    }
#if defined(__SSE2__)
    static __m128i block(__m128i v)
    {
        // Signed comparisons: bytes from 0x80 up are negative and never in the range.
        const __m128i upper =
            _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
        return _mm_add_epi8(v, _mm_and_si128(upper, _mm_set1_epi8('a' - 'A')));
    }
#endif
};

template <typename Fold>
std::ptrdiff_t findIn(std::string_view haystack, std::string_view needle)
{
    const std::size_t n = needle.size();
    if (n == 0)
        return 0;
    if (n > haystack.size())
        return -1;
    const char* const s = haystack.data();
    const char* const w = needle.data();
    // The bytes between the first and the last, compared once both of those are in place.
    const auto middleEqual = [&](std::size_t at) { return n <= 2 || Fold::equal(s + at + 1, w + 1, n - 2); };
    // Places where the needle could start.
    const std::size_t starts = haystack.size() - n + 1;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen places at a time: the first and the last byte of the needle must both be in place.
    const __m128i first = _mm_set1_epi8(w[0]);
    const __m128i last = _mm_set1_epi8(w[n - 1]);
    for (; i + 16 <= starts; i += 16) {
        const __m128i a = Fold::block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        const __m128i b = Fold::block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + n - 1)));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
            const std::size_t at = i + unsigned(__builtin_ctz(mask));
            if (middleEqual(at))
                return std::ptrdiff_t(at);
            mask &= mask - 1;
        }
    }
#endif
    for (; i < starts; ++i) {
        if (Fold::byte(s[i]) == w[0] && Fold::byte(s[i + n - 1]) == w[n - 1] && middleEqual(i))
            return std::ptrdiff_t(i);
    }
    return -1;
}

// instr() of a text in a needle whose bytes are already as `Fold` reads the haystack's.
template <typename Fold>
std::int64_t instrOf(std::string_view haystack, std::string_view needle)
{
    if (needle.empty())
        return 1;
    // instr() tests the first byte of the haystack and then only the first bytes of characters: a
    // needle that begins with a continuation byte can match at the start alone.
    if (isContinuation(needle[0]))
        return haystack.size() >= needle.size() && Fold::equal(haystack.data(), needle.data(), needle.size()) ? 1 : 0;
    const std::ptrdiff_t at = findIn<Fold>(haystack, needle);
    if (at < 0)
        return 0;
    // Folding keeps every byte's kind, so the haystack's own bytes count the places.
    return 1 + characterStarts(haystack.substr(1, std::size_t(at)));
}

}

std::ptrdiff_t find(std::string_view haystack, std::string_view needle, bool foldAscii)
{
    return foldAscii ? findIn<FoldAscii>(haystack, needle) : findIn<Exact>(haystack, needle);
}

std::int64_t instrText(std::string_view haystack, std::string_view needle)
{
    return instrOf<Exact>(haystack, needle);
}

std::int64_t instrTextLower(std::string_view haystack, std::string_view needle)
{
    std::string folded(needle);
    bool letters = false;
    for (char& byte : folded) {
        byte = lowerAscii(byte);
        letters = letters || (byte >= 'a' && byte <= 'z');
    }
    // Without a letter in the needle, a byte of the lowered haystack equals one of the needle exactly
    // when the byte of the haystack itself does.
    return letters ? instrOf<FoldAscii>(haystack, folded) : instrOf<Exact>(haystack, folded);
}

std::int64_t instrBlob(std::string_view haystack, std::string_view needle)
{
    const std::ptrdiff_t at = findIn<Exact>(haystack, needle);
    return at < 0 ? 0 : at + 1;
}

namespace {

// An argument read as text the way instr() and lower() read it. A blob is read from a copy, as
// instr() does, so that the caller's value keeps its type.
class TextArgument {
public:
    explicit TextArgument(sqlite3_value* value)
    {
        if (sqlite3_value_type(value) == SQLITE_BLOB) {
            m_copy = sqlite3_value_dup(value);
            value = m_copy;
            if (!value)
                return;
        }
        const unsigned char* text = sqlite3_value_text(value);
        const int size = sqlite3_value_bytes(value);
        if (text)
            m_bytes = std::string_view(reinterpret_cast<const char*>(text), std::size_t(size));
        // An empty value may come without any bytes at all; anything else without them is out of memory.
        m_ok = text != nullptr || size == 0;
    }
    ~TextArgument() { sqlite3_value_free(m_copy); }
    TextArgument(const TextArgument&) = delete;
    TextArgument& operator=(const TextArgument&) = delete;

    bool ok() const { return m_ok; }
    std::string_view bytes() const { return m_bytes; }

private:
    sqlite3_value* m_copy = nullptr;
    std::string_view m_bytes;
    bool m_ok = false;
};

std::string_view blobOf(sqlite3_value* value)
{
    const void* data = sqlite3_value_blob(value);
    const int size = sqlite3_value_bytes(value);
    return data ? std::string_view(static_cast<const char*>(data), std::size_t(size)) : std::string_view();
}

bool hasNull(sqlite3_value** argv)
{
    return sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL;
}

// Both arguments as text, then `instr` of them; NULL (no result) when either is NULL.
template <std::int64_t (*instr)(std::string_view, std::string_view)>
void textFunction(sqlite3_context* context, sqlite3_value** argv)
{
    if (hasNull(argv))
        return;
    const TextArgument haystack(argv[0]);
    const TextArgument needle(argv[1]);
    if (!haystack.ok() || !needle.ok()) {
        sqlite3_result_error_nomem(context);
        return;
    }
    sqlite3_result_int64(context, instr(haystack.bytes(), needle.bytes()));
}

void instrFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB && sqlite3_value_type(argv[1]) == SQLITE_BLOB) {
        sqlite3_result_int64(context, instrBlob(blobOf(argv[0]), blobOf(argv[1])));
        return;
    }
    textFunction<instrText>(context, argv);
}

// lower() of NULL is NULL, and so is instr() of it; lower() of anything else is text.
void instrLowerFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    textFunction<instrTextLower>(context, argv);
}

}

int registerFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int result = sqlite3_create_function_v2(db, "byte_instr", 2, flags, nullptr, instrFunction, nullptr, nullptr, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_create_function_v2(db, "byte_instr_lower", 2, flags, nullptr, instrLowerFunction, nullptr,
                                            nullptr, nullptr);
    return result;
}

}
