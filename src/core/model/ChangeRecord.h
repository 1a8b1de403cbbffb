#pragma once

#include "core/model/Entry.h"

#include <QJsonObject>
#include <QString>

// One history row: the entry as saved by one change.
struct ChangeRecord {
    qint64 id = 0;
    QString entryID;
    QString action;
    QString actor;
    double timestamp = 0;
    Entry snapshot;

    QJsonObject toJson() const;
    static ChangeRecord fromJson(const QJsonValue& value);
};
