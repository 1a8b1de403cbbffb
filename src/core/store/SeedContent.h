#pragma once

#include "core/model/EntryDraft.h"
#include "core/model/ReadingCollection.h"

#include <QList>
#include <QStringList>

// The starter entries and reading collection a new library is filled with once.
struct SeedContent {
    QList<EntryDraft> entries;
    ReadingCollection collection;

    // The resource's path inside a base folder.
    static QString resourcePath() { return QStringLiteral("Varnoly_DictionaryCore.bundle/seed.json"); }

    // The folders searched for the resource, in order: the running executable's folder, then the
    // folder "Resources" beside it.
    static QStringList defaultFolders();
    // Reads the resource from the first folder that holds it. Missing everywhere:
    // `LibraryError::invalid`; unreadable or undecodable: that error, the later folders untried.
    static SeedContent load(const QStringList& baseFolders = defaultFolders());

    // Both members required; throws `DecodingError`.
    static SeedContent fromJson(const QJsonValue& value);
};
