#include "core/workspace/ReadingWorkspacePreferences.h"

#include "core/model/LibraryJSON.h"
#include "core/workspace/SettingsWriter.h"

#include <QJsonDocument>
#include <QSettings>
#include <QVariant>

#include <cmath>

namespace {

// JSON has no form for infinity or NaN (QJsonDocument would write them as null), so such a
// state cannot be encoded.
bool isEncodable(const ReadingWorkspaceState& state)
{
    for (const double time : state.lastRead) {
        if (!std::isfinite(time))
            return false;
    }
    for (const auto& entries : state.positions) {
        for (const ReadingPosition& position : entries) {
            if (!std::isfinite(position.offset) || !std::isfinite(position.updatedAt))
                return false;
        }
    }
    return true;
}

}

ReadingWorkspacePreferences::ReadingWorkspacePreferences(QSettings* defaults, const QString& libraryID)
    : m_defaults(defaults), m_key(QStringLiteral("reading-workspace-v1.") + libraryID)
{
}

ReadingWorkspacePreferences::~ReadingWorkspacePreferences()
{
    SettingsWriter::waitUntilWritten();
}

ReadingWorkspaceState ReadingWorkspacePreferences::load() const
{
    SettingsWriter::waitUntilWritten();
    const QVariant value = m_defaults->value(m_key);
    if (value.typeId() != QMetaType::QByteArray)
        return {};
    try {
        return ReadingWorkspaceState::fromJson(LibraryJSON::parse(QByteArrayView(value.toByteArray())));
    } catch (const std::exception&) {
        return {};
    }
}

void ReadingWorkspacePreferences::save(const ReadingWorkspaceState& state)
{
    if (!isEncodable(state))
        return;
    // Not through `m_defaults`: the object writes its file on the thread it belongs to, the main
    // thread, a moment after each change.
    SettingsWriter::write(m_defaults->fileName(), m_defaults->format(), m_key,
                          QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact));
}

void ReadingWorkspacePreferences::sync()
{
    SettingsWriter::waitUntilWritten();
    m_defaults->sync();
}
