/*
 * Returns the cached collection for identical payload bytes; otherwise it decodes outside the lock
 * and stores the result, unless the payload is too large or another thread stored it meanwhile.
 */
#include "core/store/CollectionCache.h"

#include "core/model/LibraryJSON.h"

ReadingCollection CollectionCache::decode(const QByteArray& payload)
{
    {
        std::lock_guard guard(m_lock);
        const auto found = m_decoded.constFind(payload);
        if (found != m_decoded.cend())
            return found.value();
    }
    // Decoded outside the lock: two threads may decode the same bytes, to the same collection.
    ReadingCollection collection = ReadingCollection::fromJson(LibraryJSON::parse(QByteArrayView(payload)));
    // Even an empty cache could not hold this payload within the byte limit, so it is returned
    // without being kept.
    if (payload.size() > byteLimit)
        return collection;
    std::lock_guard guard(m_lock);
    if (m_decoded.contains(payload))
        return collection;
    // When either limit would be passed, everything is dropped at once: with 1024 payloads held,
    // the next insert starts a fresh cache.
    if (m_bytes + payload.size() > byteLimit || m_decoded.size() >= countLimit) {
        m_decoded.clear();
        m_bytes = 0;
    }
    m_decoded.insert(payload, collection);
    m_bytes += payload.size();
    return collection;
}

qsizetype CollectionCache::size() const
{
    std::lock_guard guard(m_lock);
    return m_decoded.size();
}
