#pragma once

#include "ViewTestSupport.h"

#include "app/OpenPathChooser.h"
#include "ui/common/MossButton.h"
#include "ui/tools/ImportEditor.h"
#include "ui/tools/ImportView.h"

#include <QTest>

#include <optional>

// What the import sheet's tests share: the sheet with a chooser that answers at once, and notes to
// paste.
namespace ImportSheetTestSupport {

// Answers the open panel at once with a prepared path, or cancels.
class FakeChooser : public OpenPathChooser {
public:
    void chooseOpenPath(const QStringList& nameFilters, std::function<void(std::optional<QString>)> done) override
    {
        ++calls;
        filters = nameFilters;
        done(answer);
    }

    std::optional<QString> answer;
    int calls = 0;
    QStringList filters;
};

// Markdown notes with a collection title and `entries` entries, "概念1" on.
inline QString markdown(int entries)
{
    QString text = u"# 读书笔记\n"_qs;
    for (int i = 1; i <= entries; ++i)
        text += u"\n## 概念%1\n第 %1 个概念的解释。\n"_qs.arg(i);
    return text;
}

// The sheet with its own chooser, shown.
struct Sheet {
    explicit Sheet(AppModel& model) : view(model, chooser) {}
    FakeChooser chooser;
    ImportView view;

    bool show() { return ViewTestSupport::ViewFixture::show(view, ImportView::fixedSize); }
    // Pastes `text` into the editor as the user would.
    void paste(const QString& text)
    {
        view.editor()->setFocus();
        view.editor()->insertPlainText(text);
    }
    bool previewNow()
    {
        QTest::mouseClick(view.footerButton(), Qt::LeftButton);
        return ViewTestSupport::ViewFixture::waitUntil([this] { return !view.isParsing(); });
    }
    bool choose(const std::optional<QString>& path)
    {
        chooser.answer = path;
        QTest::mouseClick(view.chooseButton(), Qt::LeftButton);
        return ViewTestSupport::ViewFixture::waitUntil([this] { return !view.isParsing(); });
    }
    bool shown(QWidget* widget) const { return widget->isVisibleTo(const_cast<ImportView*>(&view)); }
};

}
