#pragma once

#include "ViewTestSupport.h"
#include "ui/common/ClickableDisclosure.h"
#include "ui/editor/EntryEditor.h"
#include "ui/common/NoteEditor.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <optional>

// What the entry editor's tests share: the sheet opened over a window, and finding and typing into its
// fields as the user and screen readers see them (by their accessible names).
namespace EditorTestSupport {

// A stand-in for the main window with the sheet opened over it, window-modal, as the window presents it.
class OpenSheet {
public:
    explicit OpenSheet(AppModel& model, std::optional<Entry> existing = std::nullopt)
    {
        m_shown = ViewTestSupport::ViewFixture::show(m_window, {900, 800});
        m_editor = new EntryEditor(model, std::move(existing), &m_window);
        m_editor->open();
        m_shown = m_shown && QTest::qWaitForWindowExposed(m_editor);
    }
    OpenSheet(const OpenSheet&) = delete;
    OpenSheet& operator=(const OpenSheet&) = delete;

    bool shown() const { return m_shown; }
    EntryEditor* editor() const { return m_editor; }
    EntryEditor* operator->() const { return m_editor; }
    QWidget& window() { return m_window; }

private:
    QWidget m_window;
    QPointer<EntryEditor> m_editor;
    bool m_shown = false;
};

// The child of `root` of type T whose accessible name is `name`.
template <typename T>
T* named(const QWidget* root, const QString& name)
{
    for (T* widget : root->findChildren<T*>()) {
        if (widget->accessibleName() == name)
            return widget;
    }
    return nullptr;
}

inline QLineEdit* lineField(const QWidget* root, const QString& name)
{
    return named<QLineEdit>(root, name);
}

inline NoteEditor* textField(const QWidget* root, const QString& name)
{
    return named<NoteEditor>(root, name);
}

// Types `text` at the cursor as an input method commits it (CJK text as the user enters it).
inline void type(QWidget* field, const QString& text)
{
    field->setFocus();
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

// Opens a collapsed group of the sheet with a click on its header, as the user does.
inline void expand(ClickableDisclosure* group)
{
    if (!group->isExpanded())
        QTest::mouseClick(group->header(), Qt::LeftButton, {}, QPoint(group->header()->width() - 5, 5));
}

}
