#pragma once

#include <QList>
#include <QString>

#include <optional>

// The order of the sidebar's collection list. Stored as its raw value.
enum class CollectionOrder { RecentlyRead, Newest, Title };

QString rawValue(CollectionOrder order);
// Exactly the three raw values, compared case-sensitively; no value for any other text.
std::optional<CollectionOrder> collectionOrderFromRaw(const QString& text);
QString label(CollectionOrder order);
// recentlyRead, newest, title: the order of the sidebar's order menu.
const QList<CollectionOrder>& allCollectionOrders();
