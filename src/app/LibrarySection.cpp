/*
 * Maps a LibrarySection to and from the text key the reading workspace stores, and gives each kind
 * its default list title. For every section, fromStorageKey(storageKey()) gives the same section
 * back, a collection with any id included.
 */
#include "app/LibrarySection.h"

namespace {
const QString collectionPrefix = QStringLiteral("collection:");
}

LibrarySection LibrarySection::fromStorageKey(const QString& key)
{
    // The prefix is tested first and the rest is taken verbatim: "collection:a:b" gives id "a:b",
    // and "collection:" gives an empty id.
    if (key.startsWith(collectionPrefix))
        return collection(key.mid(collectionPrefix.size()));
    if (key == u"recent")
        return recent();
    if (key == u"favorites")
        return favorites();
    if (key == u"review")
        return review();
    if (key == u"trash")
        return trash();
    // "all", an empty key and every unknown key land here.
    return all();
}

QString LibrarySection::storageKey() const
{
    switch (m_kind) {
    case Kind::Collection:
        return collectionPrefix + m_collectionID;
    case Kind::All:
        return QStringLiteral("all");
    case Kind::Recent:
        return QStringLiteral("recent");
    case Kind::Favorites:
        return QStringLiteral("favorites");
    case Kind::Review:
        return QStringLiteral("review");
    case Kind::Trash:
        return QStringLiteral("trash");
    }
    // Reached only for a Kind value outside the enumerators.
    return QStringLiteral("all");
}

QString LibrarySection::defaultHeading() const
{
    switch (m_kind) {
    case Kind::Collection:
        return QStringLiteral("文章阅读集");
    case Kind::All:
        return QStringLiteral("我的概念词典");
    case Kind::Recent:
        return QStringLiteral("最近读过");
    case Kind::Favorites:
        return QStringLiteral("值得再读");
    case Kind::Review:
        return QStringLiteral("温故知新");
    case Kind::Trash:
        return QStringLiteral("废纸篓");
    }
    return QString();
}
