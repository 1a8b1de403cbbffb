#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct sqlite3;

// Substring tests over UTF-8 bytes that give exactly what SQLite's instr() gives, only faster.
//
// SQLite's instr(X,Y) on text walks X one character at a time and compares Y at each character's
// first byte. UTF-8 is self-synchronising: a needle that begins with the first byte of a character
// (as every valid UTF-8 text does) can match the bytes of the haystack only where a character begins,
// so the first byte match is the first match instr() finds, and a plain byte search finds it. A needle
// that begins with a continuation byte can only match at the very start, where instr() tests it too.
//
// Registered on our own connections as two SQL functions, deterministic and innocuous, so that the
// file's schema never names them:
// - byte_instr(X,Y): instr(X,Y), the same value for every type of argument;
// - byte_instr_lower(X,Y): instr(lower(X),lower(Y)), with SQLite's lower() that folds the ASCII
//   letters A-Z and nothing else.
namespace TextSearch {

// The byte offset of the first occurrence of `needle` in `haystack`, or -1; 0 for an empty needle.
// With `foldAscii`, the letters A-Z of the haystack count as a-z (the needle is taken as folded).
std::ptrdiff_t find(std::string_view haystack, std::string_view needle, bool foldAscii = false);

// instr() of two texts: the 1-based place, counted in characters as instr() counts them, of the first
// occurrence; 0 when there is none; 1 for an empty needle.
std::int64_t instrText(std::string_view haystack, std::string_view needle);
// instr(lower(haystack),lower(needle)) of two texts.
std::int64_t instrTextLower(std::string_view haystack, std::string_view needle);
// instr() of two blobs: the 1-based byte place.
std::int64_t instrBlob(std::string_view haystack, std::string_view needle);

// Adds the two SQL functions to a connection; returns SQLite's result code.
int registerFunctions(sqlite3* db);

}
