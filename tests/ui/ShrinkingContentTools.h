#pragma once

// Content that makes the window's scroll areas scroll, and the changes that make it shorter again: shared
// by the tests of what screen readers get of scroll areas.

#include "ViewTestSupport.h"
#include "core/model/EntryPatch.h"
#include "ui/common/MossButton.h"
#include "ui/tools/ImportEditor.h"
#include "ui/tools/ImportView.h"

#include <QTest>

namespace ShrinkingContentTools {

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

// Shortens the entry's analogy as the agent server would; returns the new analogy.
inline QString shortenAnalogy(DictionaryStore& store, const QString& id)
{
    EntryPatch patch;
    patch.analogy = QStringLiteral("像一杯慢慢变凉的茶。");
    store.update(id, patch, store.entry(id).revision, QStringLiteral("mcp"));
    return *patch.analogy;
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
    return ViewTestSupport::ViewFixture::waitUntil([sheet] { return !sheet->isParsing(); });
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

}
