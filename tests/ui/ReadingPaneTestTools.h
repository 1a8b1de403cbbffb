#pragma once

// Shared by the reading-pane tests: entries to read, the pane host in a window, waiting for a pane.

#include "AppTestSupport.h"
#include "ViewTestSupport.h"
#include "core/model/EntryPatch.h"
#include "ui/reading/EntryDetailView.h"
#include "ui/reading/NoteCard.h"
#include "ui/common/NoteEditor.h"
#include "ui/reading/ReadingPaneHost.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace ReadingPaneTestTools {

// Adds one entry with every field the pane shows; returns its id.
inline QString addFullEntry(DictionaryStore& store, const QString& id, const QString& title,
                            const QStringList& related = {}, int analogyLines = 1)
{
    EntryDraft draft = TestSupport::draft(title, QStringLiteral("一句话解释：") + title);
    draft.id = id;
    draft.english = QStringLiteral("English ") + id;
    QStringList lines;
    for (int i = 0; i < analogyLines; ++i)
        lines.append(QStringLiteral("第 %1 行：像一杯慢慢变凉的茶，热量只往一个方向走。").arg(i + 1));
    draft.analogy = lines.join(QLatin1Char('\n'));
    draft.details = QStringLiteral("细节：封闭系统的熵不会自发减少。");
    draft.caveat = QStringLiteral("比喻只说明方向，不说明速度。");
    draft.category = QStringLiteral("物理");
    draft.sourceTitle = QStringLiteral("《热力学讲义》");
    draft.sourceURL = QStringLiteral("https://example.org/entropy");
    draft.sourceExcerpt = QStringLiteral("原文摘录。");
    draft.relatedIDs = related;
    return store.create(draft, QStringLiteral("mcp")).id;
}

// Changes an entry as the agent server would, on its own connection.
inline Entry agentUpdate(DictionaryStore& store, const QString& id, const EntryPatch& patch)
{
    const Entry current = store.entry(id);
    return store.update(id, patch, current.revision, QStringLiteral("mcp"));
}

inline EntryPatch notePatch(const QString& note)
{
    EntryPatch patch;
    patch.personalNote = note;
    return patch;
}

inline EntryPatch summaryPatch(const QString& summary)
{
    EntryPatch patch;
    patch.summary = summary;
    return patch;
}

// The host alone in a window of `size`.
struct PaneWindow {
    explicit PaneWindow(AppModel& model) : host(model) {}
    bool show(QSize size = {900, 860}) { return ViewTestSupport::ViewFixture::show(host, size); }
    EntryDetailView* pane() const { return host.pane(); }

    ReadingPaneHost host;
};

// Waits until the host shows `id` (and the pane is restored when `restored`).
inline EntryDetailView* waitForPane(ReadingPaneHost& host, const QString& id, bool restored = false)
{
    const bool shown = AppTestSupport::ModelFixture::waitUntil([&] {
        EntryDetailView* pane = host.pane();
        return pane && pane->entry().id == id && (!restored || pane->isRestored());
    });
    return shown ? host.pane() : nullptr;
}

inline QScrollBar* scrollBar(EntryDetailView* pane)
{
    return pane->scrollArea()->verticalScrollBar();
}

// Selects `id` and waits until the model has loaded it.
inline bool selectAndWait(AppModel& model, const QString& id)
{
    model.select(id);
    return AppTestSupport::ModelFixture::waitUntil(
        [&] { return model.selectedEntry() && model.selectedEntry()->id == id && !model.isSaving(); });
}

// Types `text` at the end of the pane's note editor.
inline void typeNote(EntryDetailView* pane, const QString& text)
{
    NoteEditor* editor = pane->noteCard()->editor();
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    // One key press per character, with its text (QTest's key clicks know only ASCII).
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(editor, &press);
    }
}

// Runs a change through the model and waits until it and its reload have finished.
inline bool waitUntilSaved(AppModel& model)
{
    return AppTestSupport::ModelFixture::waitUntil([&] { return !model.isSaving(); });
}

}
