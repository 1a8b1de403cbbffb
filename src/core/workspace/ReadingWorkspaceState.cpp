/*
 * Keeps and stores one library's reading workspace: the open section, the last entry selected in
 * each section, when each collection was last read, and a bounded set of reading positions.
 * recordSelection and recordPosition update these maps as the user moves. collections filters and
 * sorts a caller's list, using the lastRead map for the recently-read order. toJson stores dates
 * as offsets from readingWorkspaceReferenceDate, and fromJson adds that date back.
 */
#include "core/workspace/ReadingWorkspaceState.h"

#include "core/model/JsonReader.h"
#include "core/support/TextRules.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// A section key with this prefix names a collection, and the rest of the key is its id.
const QString collectionPrefix = QStringLiteral("collection:");

// The file-manager order of names in the current locale: case and width ignored at first, numbers
// by value. Under the C locale QCollator drops the numeric mode, so American English stands in.
QCollator titleCollator()
{
    const QLocale current;
    QCollator collator(current.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                         : current);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator;
}

// Refuses anything but a JSON number, and also NaN and infinities; `what` names the member in the
// error.
double requireFiniteNumber(const QJsonValue& value, const char* what)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        throw DecodingError(QString::fromUtf8(what) + QStringLiteral(" 应为有限的数字。"));
    return value.toDouble();
}

}

void ReadingWorkspaceState::recordSelection(const QString& sectionKey, const QString& entryID, double at)
{
    section = sectionKey;
    // Replaces any earlier selection for the section, so each section keeps one entry id.
    selectedEntries.insert(sectionKey, entryID);
    // Only collection sections feed lastRead. For example, "collection:abc" records `at` under
    // "abc", while "all" records nothing there.
    if (sectionKey.startsWith(collectionPrefix))
        lastRead.insert(sectionKey.mid(collectionPrefix.size()), at);
}

void ReadingWorkspaceState::recordPosition(const QString& sectionKey, const QString& entryID,
                                           const ReadingPosition& position)
{
    // For an existing section and entry this replaces the position, so the count grows only for a
    // new pair.
    positions[sectionKey].insert(entryID, position);

    struct Place {
        QString section;
        QString entryID;
        double updatedAt;
    };
    // Flattened in map order (section key, then entry id); the stable sort keeps that order among
    // equal updatedAt values.
    std::vector<Place> places;
    for (auto section = positions.cbegin(); section != positions.cend(); ++section) {
        for (auto entry = section->cbegin(); entry != section->cend(); ++entry)
            places.push_back({section.key(), entry.key(), entry->updatedAt});
    }
    if (qsizetype(places.size()) <= maximumPositions)
        return;

    // Oldest first. With 501 positions and the cap at 500, excess is 1 and the smallest updatedAt
    // goes, even when that is the position just recorded; ties drop the earliest in key order.
    std::stable_sort(places.begin(), places.end(),
                     [](const Place& a, const Place& b) { return a.updatedAt < b.updatedAt; });
    const std::size_t excess = places.size() - std::size_t(maximumPositions);
    for (std::size_t i = 0; i < excess; ++i)
        positions[places[i].section].remove(places[i].entryID);
}

QList<ReadingCollection> ReadingWorkspaceState::collections(const QList<ReadingCollection>& collections,
                                                            const QString& query, CollectionOrder order) const
{
    // Case- and diacritic-blind containment through the library's folding stands in for the
    // platform's localized standard search.
    const QString needle = TextRules::fold(TextRules::trimmed(query));
    // A query that is blank after trimming keeps every collection.
    QList<ReadingCollection> kept;
    for (const ReadingCollection& collection : collections) {
        if (needle.isEmpty() || TextRules::fold(collection.title).contains(needle)
            || TextRules::fold(collection.subtitle).contains(needle))
            kept.append(collection);
    }

    // The last tie-break, by id in code-point order, so the result does not depend on input order
    // when ids differ.
    const auto idBefore = [](const ReadingCollection& a, const ReadingCollection& b) {
        return TextRules::compareCodePoints(a.id, b.id) < 0;
    };
    // Newest created first, with equal createdAt values falling back to id.
    const auto newestBefore = [&](const ReadingCollection& a, const ReadingCollection& b) {
        if (a.createdAt != b.createdAt)
            return a.createdAt > b.createdAt;
        return idBefore(a, b);
    };

    switch (order) {
    case CollectionOrder::RecentlyRead: {
        // Collections never read sort after every read one. For example, collections read at 10
        // and at 5 come first in that order, and the unread ones follow by newest.
        const double distantPast = -std::numeric_limits<double>::infinity();
        std::stable_sort(kept.begin(), kept.end(), [&](const ReadingCollection& a, const ReadingCollection& b) {
            const double readA = lastRead.value(a.id, distantPast);
            const double readB = lastRead.value(b.id, distantPast);
            if (readA != readB)
                return readA > readB;
            return newestBefore(a, b);
        });
        break;
    }
    case CollectionOrder::Newest:
        std::stable_sort(kept.begin(), kept.end(), newestBefore);
        break;
    case CollectionOrder::Title: {
        const QCollator collator = titleCollator();
        std::stable_sort(kept.begin(), kept.end(), [&](const ReadingCollection& a, const ReadingCollection& b) {
            // The collator may call distinct texts equal (canonical equivalents, ignorable
            // characters); the exact text breaks such ties so that only identical titles tie.
            int result = collator.compare(a.title, b.title);
            if (result == 0)
                result = TextRules::compareCodePoints(a.title, b.title);
            if (result != 0)
                return result < 0;
            return idBefore(a, b);
        });
        break;
    }
    }
    return kept;
}

QJsonObject ReadingWorkspaceState::toJson() const
{
    QJsonObject selected;
    for (auto it = selectedEntries.cbegin(); it != selectedEntries.cend(); ++it)
        selected.insert(it.key(), it.value());
    QJsonObject read;
    for (auto it = lastRead.cbegin(); it != lastRead.cend(); ++it)
        read.insert(it.key(), it.value() - readingWorkspaceReferenceDate);
    QJsonObject sections;
    for (auto section = positions.cbegin(); section != positions.cend(); ++section) {
        QJsonObject entries;
        for (auto entry = section->cbegin(); entry != section->cend(); ++entry)
            entries.insert(entry.key(), entry->toJson());
        sections.insert(section.key(), entries);
    }

    QJsonObject object;
    object.insert(QLatin1StringView("section"), section);
    object.insert(QLatin1StringView("selectedEntries"), selected);
    object.insert(QLatin1StringView("lastRead"), read);
    object.insert(QLatin1StringView("positions"), sections);
    // Stored as its raw text, which collectionOrderFromRaw reads back.
    object.insert(QLatin1StringView("collectionOrder"), rawValue(collectionOrder));
    return object;
}

ReadingWorkspaceState ReadingWorkspaceState::fromJson(const QJsonValue& value)
{
    const JsonReader json(value, "阅读工作区");
    ReadingWorkspaceState state;
    state.section = json.requireString("section");

    const QJsonObject selected = json.requireObject("selectedEntries");
    for (auto it = selected.constBegin(); it != selected.constEnd(); ++it)
        state.selectedEntries.insert(it.key(), JsonReader::toString(it.value(), "selectedEntries"));

    const QJsonObject read = json.requireObject("lastRead");
    for (auto it = read.constBegin(); it != read.constEnd(); ++it)
        state.lastRead.insert(it.key(), requireFiniteNumber(it.value(), "lastRead")
                                            + readingWorkspaceReferenceDate);

    const QJsonObject sections = json.requireObject("positions");
    for (auto section = sections.constBegin(); section != sections.constEnd(); ++section) {
        if (!section.value().isObject())
            throw DecodingError(QStringLiteral("positions 的值应为 JSON 对象。"));
        // operator[] creates the section map even from an empty object, so empty sections such as
        // recordPosition leaves come back too.
        QMap<QString, ReadingPosition>& entries = state.positions[section.key()];
        const QJsonObject object = section.value().toObject();
        for (auto entry = object.constBegin(); entry != object.constEnd(); ++entry)
            entries.insert(entry.key(), ReadingPosition::fromJson(entry.value()));
    }

    const QString order = json.requireString("collectionOrder");
    // Any text other than the known raw values goes to json.fail.
    const std::optional<CollectionOrder> parsed = collectionOrderFromRaw(order);
    if (!parsed)
        json.fail("collectionOrder", "应为 recentlyRead、newest 或 title。");
    state.collectionOrder = *parsed;
    return state;
}
