#pragma once

// Content that makes the window's scroll areas scroll, and the changes that make it shorter again: shared
// by the tests of what screen readers get of scroll areas.

#include "ShellTestSupport.h"
#include "ViewTestSupport.h"
#include "core/model/EntryPatch.h"
#include "ui/common/CappedScrollArea.h"
#include "ui/common/MossButton.h"
#include "ui/reading/EntryDetailView.h"
#include "ui/review/RatingButton.h"
#include "ui/review/ReviewCard.h"
#include "ui/review/ReviewView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SheetHost.h"
#include "ui/tools/ImportEditor.h"
#include "ui/tools/ImportView.h"

#include <QScrollArea>
#include <QTest>

namespace ShrinkingContentTools {

// What gets shorter: the entry read in the reading pane (the agent shortens it), the review card (the
// last rating finishes the review), or the import sheet's refusal (a shorter one replaces it).
enum class Shrink { ReadingPane, ReviewFinishes, ImportRefusal };

// The longest wait: the sanitizers and a busy machine slow the window down.
constexpr int waitMs = 20000;

// An entry whose analogy is long enough to make the reading pane and the review card scroll.
inline EntryDraft longEntry(const QString& id, const QString& title)
{
    EntryDraft draft = TestSupport::draft(title, QStringLiteral("系统无序程度的量度。"));
    draft.id = id;
    QStringList lines;
    for (int i = 1; i <= 80; ++i)
        lines.append(QStringLiteral("第 %1 行：像一杯慢慢变凉的茶，热量只往一个方向走。").arg(i));
    draft.analogy = lines.join(QLatin1Char('\n'));
    return draft;
}

// Notes that the import refuses for `refused` empty sections: the refusal names them all.
inline QString refusedNotes(int refused)
{
    QString text;
    for (int i = 1; i <= refused; ++i)
        text += QStringLiteral("## 章节%1\n").arg(i);
    return text + QStringLiteral("### 熵\n无序程度。");
}

// Replaces the import sheet's text as the user would, and previews it.
[[nodiscard]] inline bool previewNotes(ImportView* sheet, const QString& text)
{
    sheet->editor()->setFocus();
    sheet->editor()->selectAll();
    sheet->editor()->insertPlainText(text);
    QTest::mouseClick(sheet->footerButton(), Qt::LeftButton);
    return ViewTestSupport::ViewFixture::waitUntil([sheet] { return !sheet->isParsing(); }, waitMs);
}

// The first shown widget of type T under `root`.
template <typename T>
T* shownChild(QWidget* root)
{
    for (T* child : root->findChildren<T*>()) {
        if (child->isVisible())
            return child;
    }
    return nullptr;
}

// A library of one long entry ("a") and the window on it; for `ReviewFinishes` in the review section,
// where the entry is due.
struct LongEntryWindow {
    explicit LongEntryWindow(Shrink shrink) : model(start(fixture, shrink)), window(model) {}

    // Shows the window and waits until the entry is selected.
    [[nodiscard]] bool show()
    {
        return ViewTestSupport::ViewFixture::show(window, MainWindow::defaultSize)
            && ViewTestSupport::ViewFixture::waitUntil(
                   [this] { return ShellTestSupport::settled(model) && model.selectedEntry(); }, waitMs);
    }

    ViewTestSupport::ViewFixture fixture;
    AppModel& model;
    MainWindow window;

private:
    static AppModel& start(ViewTestSupport::ViewFixture& fixture, Shrink shrink)
    {
        fixture.direct().create(longEntry(QStringLiteral("a"), QStringLiteral("熵")), QStringLiteral("desktop"));
        AppModel& model = fixture.start();
        if (shrink == Shrink::ReviewFinishes)
            model.setSection(LibrarySection::review());
        return model;
    }
};

// Shows `what` long enough to scroll, and returns the scroll area that holds it (null when it never came):
// the reading pane's, the review pane's with the card's answer shown, or the refusal's in the import sheet.
inline QAbstractScrollArea* showLong(Shrink what, MainWindow& window)
{
    AppModel& model = window.workspace()->model();
    const auto shown = [](auto find) { return ViewTestSupport::ViewFixture::waitUntil(find, waitMs); };
    switch (what) {
    case Shrink::ReadingPane: {
        EntryDetailView* pane = nullptr;
        return shown([&] { return (pane = shownChild<EntryDetailView>(&window)) != nullptr; }) ? pane->scrollArea() : nullptr;
    }
    case Shrink::ReviewFinishes: {
        ReviewCard* card = nullptr;
        if (!shown([&] { return (card = shownChild<ReviewCard>(&window)) && card->revealButton()->isVisible(); }))
            return nullptr;
        card->revealButton()->click();
        ReviewView* pane = shownChild<ReviewView>(&window);
        return pane ? pane->findChild<QScrollArea*>() : nullptr;
    }
    case Shrink::ImportRefusal: {
        model.setImportPresented(true);
        ImportView* sheet = nullptr;
        if (!shown([&] { return (sheet = qobject_cast<ImportView*>(window.workspace()->sheets()->current())); })
            || !QTest::qWaitForWindowExposed(sheet) || !previewNotes(sheet, refusedNotes(60)))
            return nullptr;
        return sheet->issueArea();
    }
    }
    return nullptr;
}

// Makes `what` shorter; false when it did not happen in time.
[[nodiscard]] inline bool shorten(Shrink what, MainWindow& window, DictionaryStore& agent)
{
    AppModel& model = window.workspace()->model();
    const auto done = [](auto condition) { return ViewTestSupport::ViewFixture::waitUntil(condition, waitMs); };
    switch (what) {
    case Shrink::ReadingPane: {
        EntryPatch patch;
        patch.analogy = QStringLiteral("像一杯慢慢变凉的茶。");
        const QString id = QStringLiteral("a");
        agent.update(id, patch, agent.entry(id).revision, QStringLiteral("mcp"));
        return done([&] { return model.selectedEntry() && model.selectedEntry()->content.analogy == *patch.analogy; });
    }
    case Shrink::ReviewFinishes: {
        ReviewCard* card = shownChild<ReviewCard>(&window);
        if (!card)
            return false;
        card->ratingButton(2)->click();
        return done([&] { return ShellTestSupport::settled(model) && !model.selectedEntry(); });
    }
    case Shrink::ImportRefusal: {
        auto* sheet = qobject_cast<ImportView*>(window.workspace()->sheets()->current());
        return sheet && previewNotes(sheet, refusedNotes(1));
    }
    }
    return false;
}

}
