// The command table: titles, keys and the key texts that menus, tooltips and hints show.
#include "ui/common/Commands.h"

#include <QTest>

// Both enums are registered with the meta-type system. This lets them be held in test data rows;
// the id column of commands_data needs it for Commands::Id.
Q_DECLARE_METATYPE(Commands::Id)
Q_DECLARE_METATYPE(Commands::Group)

class CommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // There is one row per command: its title, its default key, the key text in the native format
    // and the same key in the Mac format. The last two commands have no key. They carry an empty
    // sequence, an empty native text and a null Mac text.
    void commands_data()
    {
        QTest::addColumn<Commands::Id>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("nativeText");
        QTest::addColumn<QString>("macText");
        using Id = Commands::Id;
        // The lambda keeps each row on one call. The native text is given as a Latin-1 literal and
        // turned into a QString before it is streamed.
        const auto row = [](const char* name, Id id, const QString& title, QKeySequence key, const char* native,
                            const QString& mac) {
            QTest::newRow(name) << id << title << key << QString::fromLatin1(native) << mac;
        };
        row("new entry", Id::NewEntry, QStringLiteral("新建词条"), QKeySequence(Qt::CTRL | Qt::Key_N), "Ctrl+N", QStringLiteral("⌘N"));
        row("import", Id::ImportNotes, QStringLiteral("导入阅读笔记"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), "Ctrl+Shift+I",
            QStringLiteral("⌘⇧I"));
        row("search", Id::SearchEntries, QStringLiteral("搜索词条"), QKeySequence(Qt::CTRL | Qt::Key_F), "Ctrl+F", QStringLiteral("⌘F"));
        row("edit", Id::EditEntry, QStringLiteral("编辑当前词条"), QKeySequence(Qt::CTRL | Qt::Key_E), "Ctrl+E", QStringLiteral("⌘E"));
        row("favourite", Id::FavoriteEntry, QStringLiteral("收藏当前词条"), QKeySequence(Qt::CTRL | Qt::Key_D), "Ctrl+D",
            QStringLiteral("⌘D"));
        row("reading mode", Id::ToggleReadingMode, QStringLiteral("专注阅读"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
            "Ctrl+Shift+L", QStringLiteral("⌘⇧L"));
        row("previous", Id::SelectPrevious, QStringLiteral("上一条"), QKeySequence(Qt::CTRL | Qt::Key_Up), "Ctrl+Up", QStringLiteral("⌘↑"));
        row("next", Id::SelectNext, QStringLiteral("下一条"), QKeySequence(Qt::CTRL | Qt::Key_Down), "Ctrl+Down", QStringLiteral("⌘↓"));
        row("review", Id::Review, QStringLiteral("温故知新"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), "Ctrl+Shift+R",
            QStringLiteral("⌘⇧R"));
        row("refresh", Id::Refresh, QStringLiteral("刷新词库"), QKeySequence(Qt::CTRL | Qt::Key_R), "Ctrl+R", QStringLiteral("⌘R"));
        // With an empty QKeySequence, shortcutText is expected to be empty. This makes
        // withShortcut fall back to the bare title in commands().
        row("agent", Id::AgentConnection, QStringLiteral("Agent 连接"), QKeySequence(), "", QString());
        row("reveal", Id::RevealLibrary, QStringLiteral("在文件管理器中显示词库"), QKeySequence(), "", QString());
    }

    void commands()
    {
        QFETCH(Commands::Id, id);
        QFETCH(QString, title);
        QFETCH(QKeySequence, key);
        QFETCH(QString, nativeText);
        QFETCH(QString, macText);
        // Looking up a command by id must return the entry for that id itself.
        QCOMPARE(Commands::command(id).id, id);
        QCOMPARE(Commands::title(id), title);
        QCOMPARE(Commands::shortcut(id), key);
        QCOMPARE(Commands::shortcutText(id), nativeText);
        QCOMPARE(Commands::shortcutText(key, true), macText);
        // When there is a key, the native text goes in full-width parentheses after the title, for
        // example 新建词条（Ctrl+N）. When there is no key, the title stands alone.
        const QString expected = nativeText.isEmpty() ? title : title + QStringLiteral("（") + nativeText + QStringLiteral("）");
        QCOMPARE(Commands::withShortcut(title, id), expected);
    }

    // Menu order, groups and dividers: "专注阅读", divider, previous, next, divider, review, refresh,
    // divider, agent, reveal.
    void menuLayout()
    {
        using Group = Commands::Group;
        // One string is built per command, in the order all() returns. It holds "| " when the
        // command starts a divider, a short group name, a space and the title.
        QStringList layout;
        for (const Commands::Command& command : Commands::all()) {
            // Only NewItem and AfterTextEditing get their own names. Every other group is written
            // as "study", so any further group would show up under that name here.
            const QString group = command.group == Group::NewItem ? QStringLiteral("new")
                : command.group == Group::AfterTextEditing    ? QStringLiteral("edit")
                                                              : QStringLiteral("study");
            layout.append((command.dividerBefore ? QStringLiteral("| ") : QString()) + group + QLatin1Char(' ') + command.title);
        }
        const QStringList expected = {
            QStringLiteral("new 新建词条"),      QStringLiteral("new 导入阅读笔记"),   QStringLiteral("edit 搜索词条"),
            QStringLiteral("edit 编辑当前词条"), QStringLiteral("edit 收藏当前词条"),  QStringLiteral("study 专注阅读"),
            QStringLiteral("| study 上一条"),    QStringLiteral("study 下一条"),       QStringLiteral("| study 温故知新"),
            QStringLiteral("study 刷新词库"),    QStringLiteral("| study Agent 连接"), QStringLiteral("study 在文件管理器中显示词库"),
        };
        // This one comparison checks the order of all(), each command's group and each divider
        // flag together.
        QCOMPARE(layout, expected);
        // The reading mode command carries a second title, used for leaving the mode.
        QCOMPARE(Commands::command(Commands::Id::ToggleReadingMode).alternateTitle, QStringLiteral("退出专注阅读"));
        QCOMPARE(Commands::studyMenuTitle(), QStringLiteral("学习"));
        // withShortcut adds the key to whatever title it is given. Here that is the plain title,
        // with the key in full-width parentheses.
        QCOMPARE(Commands::withShortcut(QStringLiteral("专注阅读"), Commands::Id::ToggleReadingMode),
                 QStringLiteral("专注阅读（Ctrl+Shift+L）"));
    }
};

// QTEST_MAIN builds an application object before it runs the slots, unlike the application-less
// main of the editor rules test.
QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"
