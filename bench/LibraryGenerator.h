#pragma once

#include "core/model/EntryDraft.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// Deterministic realistic libraries for the benchmarks: mostly Chinese text, entries of about 2 KB as
// stored JSON, about 30 categories, aliases and related ids, some favourites, trashed, opened and due
// entries, a few reading collections. The same seed and size give the same bytes on every run.
namespace LibraryGenerator {

// A small, fast, portable pseudo-random source (splitmix64).
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    // Uniform in [0, bound).
    std::uint64_t below(std::uint64_t bound) { return bound == 0 ? 0 : next() % bound; }
    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(double probability) { return unit() < probability; }

private:
    std::uint64_t m_state;
};

// A phrase found in very few entries, a word found in many, and a two-character word.
QString rarePhrase();
QString commonWord();
QString shortWord();

// The generation time: every time of the library lies before it.
constexpr double referenceTime = 1'780'000'000.0;

// Writes a backup file of `entries` entries (10% in the trash) and a few collections to `path`.
// Returns false with `error` set when the file cannot be written.
bool writeBackup(const QString& path, qint64 entries, std::uint64_t seed, QString* error);

// `count` new drafts for a note import, with titles that no generated library uses.
QList<EntryDraft> drafts(qint64 count, std::uint64_t seed);

// A Markdown note file of about `bytes` bytes.
QString markdownNotes(qint64 bytes, std::uint64_t seed);

}
