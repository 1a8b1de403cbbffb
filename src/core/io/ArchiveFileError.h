#pragma once

#include "core/support/DescribedError.h"

#include <QHashFunctions>

// The signal that a file is not a backup at all (as opposed to a damaged backup). Callers turn it
// into an absent result; it is never shown to the user.
class ArchiveFileError : public DescribedError {
public:
    enum class Kind { NotArchive };

    static ArchiveFileError notArchive() { return ArchiveFileError(Kind::NotArchive); }

    Kind kind() const { return m_kind; }
    QString description() const override;

    friend bool operator==(const ArchiveFileError& a, const ArchiveFileError& b) { return a.m_kind == b.m_kind; }
    friend size_t qHash(const ArchiveFileError& error, size_t seed = 0) noexcept
    {
        return ::qHash(int(error.m_kind), seed);
    }

private:
    explicit ArchiveFileError(Kind kind) : m_kind(kind) {}

    Kind m_kind;
};
