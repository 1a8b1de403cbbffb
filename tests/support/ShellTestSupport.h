#pragma once

#include "AppTestSupport.h"

#include <QTest>

// Helpers of the window tests: waiting for the list the model shows after a change.
namespace ShellTestSupport {

// No list load runs, and an entry is selected unless the list is empty.
inline bool settled(const AppModel& model)
{
    return !model.isLoading() && (model.entries().isEmpty() || model.selectedEntry().has_value());
}

// Runs `change` (which must start a list load, at once or after the debounce) and waits until that
// load has been applied.
inline bool afterReload(AppModel& model, const std::function<void()>& change)
{
    AppTestSupport::LoadCounter loads(model);
    change();
    return AppTestSupport::ModelFixture::waitUntil([&] { return loads.count() > 0 && settled(model); });
}

inline bool switchSection(AppModel& model, const LibrarySection& section)
{
    if (model.section() == section)
        return AppTestSupport::ModelFixture::waitUntil([&] { return settled(model); });
    return afterReload(model, [&] { model.setSection(section); });
}

inline bool searchFor(AppModel& model, const QString& text)
{
    return afterReload(model, [&] { model.setSearch(text); });
}

// Moves `ids` (each at revision 1) to the trash, as another process would.
inline void trash(DictionaryStore& store, const QStringList& ids)
{
    for (const QString& id : ids)
        store.trash(id, 1, QStringLiteral("mcp"));
}

}
