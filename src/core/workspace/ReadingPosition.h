#pragma once

#include "core/support/Clock.h"

#include <QJsonObject>

// Where the user was in one entry of one section: the reading column's scroll offset and the two
// disclosures of the reading pane.
struct ReadingPosition {
    double offset = 0;
    bool technicalExpanded = false;
    bool sourceExpanded = false;
    // The pruning of `ReadingWorkspaceState::recordPosition` keeps the newest by this time.
    double updatedAt = 0;

    ReadingPosition() = default;
    // A negative or non-finite offset becomes 0.
    ReadingPosition(double offset, bool technicalExpanded, bool sourceExpanded, double updatedAt = systemNow());

    // Dates as numbers of seconds since 2001-01-01 00:00:00 UTC, with fractions.
    QJsonObject toJson() const;
    // Every member required with its exact type; a non-finite number fails too. Throws `DecodingError`.
    static ReadingPosition fromJson(const QJsonValue& value);

    friend bool operator==(const ReadingPosition&, const ReadingPosition&) = default;
};

// The reference date of the reading-workspace record: 2001-01-01 00:00:00 UTC in seconds since 1970.
inline constexpr double readingWorkspaceReferenceDate = 978'307'200.0;
