/*
 * Maps each collection order to its stored raw text and its displayed label, and lists the orders
 * for the menu. `collectionOrderFromRaw` inverts `rawValue`.
 */
#include "core/workspace/CollectionOrder.h"

QString rawValue(CollectionOrder order)
{
    switch (order) {
    case CollectionOrder::RecentlyRead:
        return QStringLiteral("recentlyRead");
    case CollectionOrder::Newest:
        return QStringLiteral("newest");
    case CollectionOrder::Title:
        return QStringLiteral("title");
    }
    // This is reached only for a value outside the three enumerators, such as an integer cast, and
    // it falls back to the first order's text.
    return QStringLiteral("recentlyRead");
}

std::optional<CollectionOrder> collectionOrderFromRaw(const QString& text)
{
    if (text == u"recentlyRead")
        return CollectionOrder::RecentlyRead;
    if (text == u"newest")
        return CollectionOrder::Newest;
    if (text == u"title")
        return CollectionOrder::Title;
    return std::nullopt;
}

QString label(CollectionOrder order)
{
    switch (order) {
    case CollectionOrder::RecentlyRead:
        return QStringLiteral("最近阅读");
    case CollectionOrder::Newest:
        return QStringLiteral("最近收录");
    case CollectionOrder::Title:
        return QStringLiteral("名称");
    }
    return {};
}

const QList<CollectionOrder>& allCollectionOrders()
{
    // The list is built once on the first call and returned by reference, so all callers share it.
    static const QList<CollectionOrder> all{CollectionOrder::RecentlyRead, CollectionOrder::Newest,
                                            CollectionOrder::Title};
    return all;
}
