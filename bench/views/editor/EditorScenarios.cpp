// Opening the entry editor on a small entry and on one near the 1 MB limit, opening its details group,
// and single keystrokes in its fields, each until the frame it causes is painted.
#include "EditorScenarios.h"

#include "app/AppModel.h"
#include "core/store/DictionaryStore.h"
#include "ui/common/ClickableDisclosure.h"
#include "ui/common/NoteEditor.h"
#include "ui/editor/EntryEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace EditorScenarios {

namespace {

constexpr double openAimMs = 100;
constexpr double frameMs = 16;
const QString actor = QStringLiteral("bench");

// Chinese prose of about `bytes` UTF-8 bytes, in paragraphs of ten sentences.
QString prose(qsizetype bytes)
{
    const QString sentence = QStringLiteral("残差流把每一层的输出加回主干，让信息沿着网络一路往下传。");
    const qsizetype sentenceBytes = sentence.toUtf8().size();
    QString text;
    qsizetype size = 0;
    for (int n = 1; size + sentenceBytes + 1 <= bytes; ++n) {
        text += sentence;
        size += sentenceBytes;
        if (n % 10 == 0) {
            text += QLatin1Char('\n');
            ++size;
        }
    }
    return text;
}

EntryDraft draft(const QString& title, const QString& details, const QString& note)
{
    EntryDraft draft;
    draft.title = title;
    draft.english = QStringLiteral("Residual Stream");
    draft.aliases = {QStringLiteral("主干"), QStringLiteral("残差")};
    draft.summary = QStringLiteral("沿着层与层之间传递的那条主干。");
    draft.analogy = QStringLiteral("像一条传送带，每个工位从上面取件、再放回去。");
    draft.details = details;
    draft.caveat = QStringLiteral("传送带不会自己计算。");
    draft.category = QStringLiteral("模型内部");
    draft.sourceTitle = QStringLiteral("一篇文章");
    draft.personalNote = note;
    return draft;
}

// Runs the event loop until `condition` holds (without sleeping, so the wait adds no time of its own);
// false when it did not hold within `timeoutMs`.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 60'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents();
    return condition();
}

// Counts the paint events of one widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

// Opens the sheet over `window` and runs the event loop until its first frame has been painted.
EntryEditor* open(AppModel& model, const Entry& entry, QWidget& window)
{
    auto* editor = new EntryEditor(model, entry, &window);
    PaintCounter painted(editor);
    editor->open();
    waitUntil([&painted] { return painted.count() > 0; });
    editor->removeEventFilter(&painted);
    return editor;
}

void close(EntryEditor* editor)
{
    editor->reject();
    delete editor;
    QCoreApplication::processEvents();
}

// The time to open and paint the sheet, over `runs` openings.
double openMs(AppModel& model, const Entry& entry, QWidget& window, int runs)
{
    close(open(model, entry, window));
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        EntryEditor* editor = nullptr;
        times.append(Harness::onceMs([&] { editor = open(model, entry, window); }));
        close(editor);
    }
    return Harness::median(times);
}

// The time to open "更完整的解释" (building its two fields) and paint it.
double expandMs(AppModel& model, const Entry& entry, QWidget& window, int runs)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        EntryEditor* editor = open(model, entry, window);
        times.append(Harness::onceMs([&] {
            PaintCounter painted(editor->detailsGroup());
            editor->detailsGroup()->header()->click();
            waitUntil([&painted] { return painted.count() > 0; });
            editor->detailsGroup()->removeEventFilter(&painted);
        }));
        close(editor);
    }
    return Harness::median(times);
}

struct Keystrokes {
    double median = 0;
    double worst = 0;
};

// Typing `count` characters into `field` at its caret, each until the text area has been repainted.
Keystrokes type(QWidget* field, QWidget* textArea, int count)
{
    field->window()->findChild<QScrollArea*>()->ensureWidgetVisible(field);
    field->setFocus();
    QCoreApplication::processEvents();
    PaintCounter painted(textArea);
    QList<double> times;
    for (int i = 0; i < count; ++i) {
        times.append(Harness::onceMs([&] {
            const int before = painted.count();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("字"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("字"));
            QCoreApplication::sendEvent(field, &press);
            QCoreApplication::sendEvent(field, &release);
            if (!waitUntil([&] { return painted.count() > before; }, 1000))
                std::fprintf(stderr, "%s was not repainted\n", qPrintable(field->accessibleName()));
        }));
    }
    textArea->removeEventFilter(&painted);
    return {Harness::median(times), *std::max_element(times.begin(), times.end())};
}

template <typename T>
T* named(const QWidget* root, const QString& name)
{
    for (T* widget : root->findChildren<T*>()) {
        if (widget->accessibleName() == name)
            return widget;
    }
    return nullptr;
}

// The caret in the middle of the text, scrolled into view (after the whole text has been laid out, which
// the editor otherwise does bit by bit while idle).
void caretToMiddle(NoteEditor* editor)
{
    editor->document()->pageCount();
    QTextCursor cursor(editor->document());
    cursor.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    QCoreApplication::processEvents();
}

QString frameText(const Keystrokes& keys)
{
    return QStringLiteral("worst %1 ms; frame %2 ms").arg(keys.worst, 0, 'f', 2).arg(frameMs);
}

}

void run(Harness::Table& table)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("library.sqlite"));
    Entry small;
    Entry large;
    {
        DictionaryStore store(path, false);
        small = store.create(draft(QStringLiteral("残差流"), QStringLiteral("每一层读它、写它。"), QStringLiteral("主干道。")), actor);
        large = store.create(draft(QStringLiteral("很长的词条"), prose(900'000), prose(60'000)), actor);
    }
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    AppModel::Environment environment;
    environment.openStore = [path] { return std::make_shared<DictionaryStore>(path, false); };
    environment.settings = &settings;
    environment.isApplicationActive = [] { return false; };
    AppModel model(std::move(environment));
    bool started = false;
    model.bootstrap([&started] { started = true; });
    waitUntil([&started] { return started; });

    QWidget window;
    window.resize(1340, 860);
    window.show();
    waitUntil([&window] { return window.isVisible(); });

    const qint64 entries = 2;
    const double smallOpen = openMs(model, small, window, 15);
    table.add({QStringLiteral("editor: open, small entry"), entries, smallOpen, {}, {}, {}, QStringLiteral("aim %1 ms").arg(openAimMs)});
    const double largeOpen = openMs(model, large, window, 15);
    table.add({QStringLiteral("editor: open, 60 KB note + 900 KB"), entries, largeOpen, {}, {}, Harness::peakMemoryMB(),
               QStringLiteral("%1x small; aim %2 ms").arg(largeOpen / smallOpen, 0, 'f', 2).arg(openAimMs)});
    const double expand = expandMs(model, large, window, 7);
    table.add({QStringLiteral("editor: open details group, 900 KB"), entries, expand, {}, {}, {}, QString()});

    EntryEditor* editor = open(model, large, window);
    editor->detailsGroup()->header()->click();
    QCoreApplication::processEvents();
    NoteEditor* details = named<NoteEditor>(editor, QStringLiteral("再深一层"));
    caretToMiddle(details);
    const Keystrokes inDetails = type(details, details->viewport(), 40);
    table.add({QStringLiteral("editor: keystroke, 900 KB details"), entries, inDetails.median, {}, {}, {}, frameText(inDetails)});
    NoteEditor* note = named<NoteEditor>(editor, QStringLiteral("我自己的理解"));
    caretToMiddle(note);
    const Keystrokes inNote = type(note, note->viewport(), 40);
    table.add({QStringLiteral("editor: keystroke, 60 KB note"), entries, inNote.median, {}, {}, {}, frameText(inNote)});
    QLineEdit* title = named<QLineEdit>(editor, QStringLiteral("概念名称"));
    const Keystrokes inTitle = type(title, title, 40);
    table.add({QStringLiteral("editor: keystroke, title"), entries, inTitle.median, {}, {}, {}, frameText(inTitle)});
    close(editor);
}

}
