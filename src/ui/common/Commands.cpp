/*
 * One table of the menu commands is built on first use; lookups by id go through an index from id
 * to table row that is also built once. Shortcut texts are written in macOS glyphs or in Qt's
 * native text, and `withShortcut` appends them to titles in full-width brackets.
 */
#include "ui/common/Commands.h"

#include <QHash>

namespace {

QList<Commands::Command> makeCommands()
{
    using Id = Commands::Id;
    using Group = Commands::Group;
    // Turns one key combination into a one-key sequence.
    const auto key = [](QKeyCombination combination) { return QKeySequence(combination); };
#ifdef Q_OS_MACOS
    const QString revealTitle = QStringLiteral("在访达中显示词库");
#else
    const QString revealTitle = QStringLiteral("在文件管理器中显示词库");
#endif
    // Rows are in menu order; the last field says whether a divider comes before the command.
    return {
        {Id::NewEntry, Group::NewItem, QStringLiteral("新建词条"), {}, key(Qt::CTRL | Qt::Key_N), false},
        {Id::ImportNotes, Group::NewItem, QStringLiteral("导入阅读笔记"), {}, key(Qt::CTRL | Qt::SHIFT | Qt::Key_I), false},
        {Id::SearchEntries, Group::AfterTextEditing, QStringLiteral("搜索词条"), {}, key(Qt::CTRL | Qt::Key_F), false},
        {Id::EditEntry, Group::AfterTextEditing, QStringLiteral("编辑当前词条"), {}, key(Qt::CTRL | Qt::Key_E), false},
        {Id::FavoriteEntry, Group::AfterTextEditing, QStringLiteral("收藏当前词条"), {}, key(Qt::CTRL | Qt::Key_D), false},
        {Id::ToggleReadingMode, Group::Study, QStringLiteral("专注阅读"), QStringLiteral("退出专注阅读"),
         key(Qt::CTRL | Qt::SHIFT | Qt::Key_L), false},
        {Id::SelectPrevious, Group::Study, QStringLiteral("上一条"), {}, key(Qt::CTRL | Qt::Key_Up), true},
        {Id::SelectNext, Group::Study, QStringLiteral("下一条"), {}, key(Qt::CTRL | Qt::Key_Down), false},
        {Id::Review, Group::Study, QStringLiteral("温故知新"), {}, key(Qt::CTRL | Qt::SHIFT | Qt::Key_R), true},
        {Id::Refresh, Group::Study, QStringLiteral("刷新词库"), {}, key(Qt::CTRL | Qt::Key_R), false},
        {Id::AgentConnection, Group::Study, QStringLiteral("Agent 连接"), {}, {}, true},
        {Id::RevealLibrary, Group::Study, revealTitle, {}, {}, false},
    };
}

QString keyGlyph(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Up:
        return QStringLiteral("↑");
    case Qt::Key_Down:
        return QStringLiteral("↓");
    case Qt::Key_Left:
        return QStringLiteral("←");
    case Qt::Key_Right:
        return QStringLiteral("→");
    default:
        // Any other key uses Qt's portable text in upper case: `Key_N` gives "N".
        return QKeySequence(key).toString(QKeySequence::PortableText).toUpper();
    }
}

}

const QList<Commands::Command>& Commands::all()
{
    // Built on the first call and kept for the program's life.
    static const QList<Command> commands = makeCommands();
    return commands;
}

const Commands::Command& Commands::command(Id id)
{
    // Maps each id to its row position in `all()`, built once.
    static const QHash<Id, qsizetype> index = [] {
        QHash<Id, qsizetype> map;
        for (qsizetype i = 0; i < all().size(); ++i)
            map.insert(all()[i].id, i);
        return map;
    }();
    // `value` gives 0 for an id not in the map, which would return the first row; every id of `Id`
    // has a row.
    return all()[index.value(id)];
}

QString Commands::title(Id id)
{
    return command(id).title;
}

QKeySequence Commands::shortcut(Id id)
{
    return command(id).shortcut;
}

QString Commands::studyMenuTitle()
{
    return QStringLiteral("学习");
}

QString Commands::shortcutText(const QKeySequence& shortcut, bool macGlyphs)
{
    // Commands without a key, such as `AgentConnection`, give an empty text.
    if (shortcut.isEmpty())
        return {};
    if (!macGlyphs)
        return shortcut.toString(QKeySequence::NativeText);
    // The design's order: ⌘ first, then ⇧, then the key ("⌘⇧L").
    const QKeyCombination combination = shortcut[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString text;
    // On macOS Qt's Control modifier is the Command key, hence ⌘; its Meta modifier is the Control
    // key, hence ⌃.
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("⌘");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("⌥");
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("⇧");
    if (modifiers & Qt::MetaModifier)
        text += QStringLiteral("⌃");
    // Example: Ctrl+Shift+L gives "⌘⇧L", and Ctrl+Up gives "⌘↑".
    return text + keyGlyph(combination.key());
}

QString Commands::shortcutText(Id id)
{
#ifdef Q_OS_MACOS
    return shortcutText(shortcut(id), true);
#else
    return shortcutText(shortcut(id), false);
#endif
}

QString Commands::withShortcut(const QString& title, Id id)
{
    const QString key = shortcutText(id);
    if (key.isEmpty())
        return title;
    // Example: `SelectPrevious` off macOS gives "上一条（Ctrl+Up）".
    return title + QStringLiteral("（") + key + QStringLiteral("）");
}
