#pragma once

#include "core/model/ReadingCollection.h"

#include <QByteArray>
#include <QHash>

#include <mutex>

// Reading collections decoded from their stored payloads, kept by the payloads' exact bytes.
//
// A collection's payload holds every member id (thousands in a large one) and changes rarely, while the
// window reads the collections after every change: the same bytes decode to the same collection, so
// they are decoded once. Bounded in bytes and in count (when full it starts afresh); safe to use from
// several threads.
class CollectionCache {
public:
    static constexpr qsizetype byteLimit = 32 * 1024 * 1024;
    static constexpr qsizetype countLimit = 1024;

    // The collection the payload decodes to; throws the decoder's error, and keeps nothing then.
    ReadingCollection decode(const QByteArray& payload);

    // Payloads held now (for tests).
    qsizetype size() const;

private:
    mutable std::mutex m_lock;
    QHash<QByteArray, ReadingCollection> m_decoded;
    qsizetype m_bytes = 0;
};
