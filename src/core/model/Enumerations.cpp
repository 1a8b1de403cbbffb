/*
 * Maps the two enumerations to the raw names used in JSON and back, and gives mastery levels their
 * labels for the user. Parsing compares the whole text exactly, so "Concept" or " new" is unknown.
 * Unknown text yields nullopt, for the caller to refuse.
 */
#include "core/model/EntryKind.h"
#include "core/model/Mastery.h"

QString rawValue(EntryKind kind)
{
    // Any value other than Comparison is written as "concept".
    return kind == EntryKind::Comparison ? QStringLiteral("comparison") : QStringLiteral("concept");
}

std::optional<EntryKind> entryKindFromRaw(const QString& text)
{
    if (text == u"concept")
        return EntryKind::Concept;
    if (text == u"comparison")
        return EntryKind::Comparison;
    return std::nullopt;
}

QString rawValue(Mastery mastery)
{
    switch (mastery) {
    case Mastery::New:
        return QStringLiteral("new");
    case Mastery::Learning:
        return QStringLiteral("learning");
    case Mastery::Understood:
        return QStringLiteral("understood");
    }
    // Reached only for a value outside the three cases, such as an integer cast to Mastery. It
    // falls back to "new".
    return QStringLiteral("new");
}

std::optional<Mastery> masteryFromRaw(const QString& text)
{
    if (text == u"new")
        return Mastery::New;
    if (text == u"learning")
        return Mastery::Learning;
    if (text == u"understood")
        return Mastery::Understood;
    return std::nullopt;
}

QString label(Mastery mastery)
{
    switch (mastery) {
    case Mastery::New:
        return QStringLiteral("还没学过");
    case Mastery::Learning:
        return QStringLiteral("正在理解");
    case Mastery::Understood:
        return QStringLiteral("能讲明白");
    }
    return {};
}

const QList<Mastery>& allMasteries()
{
    // Listed in the order of the enumeration's cases. The list is built on the first call and then
    // shared by every caller.
    static const QList<Mastery> all{Mastery::New, Mastery::Learning, Mastery::Understood};
    return all;
}
