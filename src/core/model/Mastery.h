#pragma once

#include <QList>
#include <QString>

#include <optional>

// How well the user knows an entry. Stored as its case name; ordered new < learning < understood.
enum class Mastery { New, Learning, Understood };

QString rawValue(Mastery mastery);
std::optional<Mastery> masteryFromRaw(const QString& text);
QString label(Mastery mastery);
const QList<Mastery>& allMasteries();
