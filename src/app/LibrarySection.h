#pragma once

#include <QString>

// The part of the library the entry list shows.
class LibrarySection {
public:
    enum class Kind { Collection, All, Recent, Favorites, Review, Trash };

    LibrarySection() = default;
    static LibrarySection all() { return LibrarySection(Kind::All); }
    static LibrarySection recent() { return LibrarySection(Kind::Recent); }
    static LibrarySection favorites() { return LibrarySection(Kind::Favorites); }
    static LibrarySection review() { return LibrarySection(Kind::Review); }
    static LibrarySection trash() { return LibrarySection(Kind::Trash); }
    static LibrarySection collection(QString id)
    {
        LibrarySection section(Kind::Collection);
        section.m_collectionID = std::move(id);
        return section;
    }

    // Never fails: "collection:" + id, the exact keys of the other sections, and "all" for anything else.
    static LibrarySection fromStorageKey(const QString& key);
    // The text under which the reading workspace remembers the section.
    QString storageKey() const;
    // The list title when no collection is active.
    QString defaultHeading() const;

    Kind kind() const { return m_kind; }
    bool isCollection() const { return m_kind == Kind::Collection; }
    // The collection's id; empty for every other section.
    const QString& collectionID() const { return m_collectionID; }

    friend bool operator==(const LibrarySection& a, const LibrarySection& b)
    {
        return a.m_kind == b.m_kind && a.m_collectionID == b.m_collectionID;
    }

private:
    explicit LibrarySection(Kind kind) : m_kind(kind) {}

    Kind m_kind = Kind::All;
    QString m_collectionID;
};
