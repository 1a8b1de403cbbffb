/*
 * Builds the agent connection panel once in the constructor and afterwards keeps only its changing
 * texts current. refresh() puts the registration command and the library path into their
 * selectable texts and asks for new geometry. It runs at construction, on every show and whenever
 * the model's readiness changes, so a different launch location or a newly opened library shows up
 * without rebuilding. The buttons call copyCommand and openDocumentation, while Done and Escape
 * only emit doneRequested for the host to close.
 */
#include "ui/tools/AgentConnectionView.h"

#include "app/AppModel.h"
#include "ui/common/AccessibleHeading.h"
#include "ui/common/PlainText.h"
#include "ui/common/PointingHand.h"
#include "ui/common/RoundedPanel.h"
#include "ui/common/RuleLine.h"
#include "ui/common/SelectableText.h"
#include "ui/common/TextBlock.h"
#include "ui/common/TextButton.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/ThemeColors.h"
#include "ui/tools/AgentCommand.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Makes a TextBlock paragraph; a heading is marked for accessibility before its font, colour, line
// spacing and text are set.
TextBlock* paragraph(const QString& text, const QFont& font, Palette::Role color, qreal lineSpacing, QWidget* parent,
                     bool heading = false)
{
    auto* block = new TextBlock({}, parent);
    if (heading)
        AccessibleHeading::mark(block);
    block->setFont(font);
    block->setColor(color);
    block->setLineSpacing(lineSpacing);
    block->setText(text);
    return block;
}

}

AgentConnectionView::AgentConnectionView(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    // The width never changes, so sizeHint can ask the layout for the height at this one width.
    setFixedWidth(fixedWidth);
    ThemeColors::bindBackground(this, Palette::Role::Paper);
    ThemeColors::bindForeground(this, Palette::Role::Ink);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(22);

    auto* header = new QHBoxLayout;
    header->addWidget(new SymbolView(QStringLiteral("terminal"), Symbols::boxForFont(25), Palette::Role::Accent,
                                     Symbols::Weight::Light, this));
    header->addStretch(1);
    m_done = new QPushButton(QStringLiteral("完成"), this);
    // Not auto-default, so it does not become the dialog's default button when focused, and Return
    // does not press it.
    m_done->setAutoDefault(false);
    setPointingHand(m_done);
    connect(m_done, &QPushButton::clicked, this, &AgentConnectionView::doneRequested);
    header->addWidget(m_done);
    layout->addLayout(header);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Fires only while focus is in this view or its children, so Escape reaches whichever host
    // shows it and leaves other windows alone.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &AgentConnectionView::doneRequested);

    layout->addWidget(
        paragraph(QStringLiteral("你的词典，Agent 也能读写。"), Palette::heading(), Palette::Role::Ink, 0, this, true));
    layout->addWidget(paragraph(
        QStringLiteral("通过本地 MCP 接入 Codex。桌面和 Agent 使用同一份词库；关闭窗口后，工具仍可独立运行。"),
        Fonts::system(14), Palette::Role::Ink, 6, this));

    // The command card.
    auto* card = new RoundedPanel(Palette::Role::Note, 8, this);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(18, 18, 18, 18);
    cardLayout->setSpacing(12);
    cardLayout->addWidget(PlainText::heading(QStringLiteral("在终端运行一次，连接 Codex"), Fonts::system(12, QFont::Medium),
                                           Palette::Role::Ink, card));
    m_command = new SelectableText(Fonts::monospace(11), Palette::Role::Ink, 0, card);
    m_command->setFitsContent(true);
    m_command->setContextMenuPolicy(Qt::NoContextMenu);
    // Wraps at any character, since a long path in the command may have no spaces to break at.
    m_command->setWrapAnywhere(true);
    cardLayout->addWidget(m_command);
    m_copy = new QPushButton(Symbols::icon(QStringLiteral("doc.on.doc"), Palette::Role::Ink),
                             QStringLiteral("复制连接命令"), card);
    m_copy->setFont(Fonts::system(11));
    m_copy->setIconSize(QSize(Symbols::boxForFont(11), Symbols::boxForFont(11)));
    m_copy->setAutoDefault(false);
    m_copy->setAccessibleName(m_copy->text());
    setPointingHand(m_copy);
    connect(m_copy, &QPushButton::clicked, this, &AgentConnectionView::copyCommand);
    cardLayout->addWidget(m_copy, 0, Qt::AlignLeft);
    layout->addWidget(card);

    // What to say then.
    auto* examples = new QVBoxLayout;
    examples->setSpacing(13);
    examples->addWidget(PlainText::heading(QStringLiteral("然后，直接这样说"), Fonts::system(12, QFont::Medium),
                                         Palette::Role::Ink, this));
    // The three example requests form one paragraph, separated by blank lines.
    examples->addWidget(paragraph(QStringList{QStringLiteral("“把这篇文章里的概念整理进岚页，保留阅读顺序。”"),
                                              QStringLiteral("“找出我还没理解的模型结构概念。”"),
                                              QStringLiteral("“把秩一编辑解释得更直白，保留我的笔记。”")}
                                      .join(QStringLiteral("\n\n")),
                                  Fonts::system(13), Palette::Role::Secondary, 5, this));
    layout->addLayout(examples);

    layout->addWidget(new RuleLine(this));

    // The library the agent server shares.
    auto* library = new QHBoxLayout;
    library->setSpacing(10);
    library->addWidget(new SymbolView(QStringLiteral("externaldrive"), Symbols::boxForFont(13), Palette::Role::Accent,
                                      Symbols::Weight::Regular, this),
                       0, Qt::AlignTop);
    auto* libraryText = new QVBoxLayout;
    libraryText->setSpacing(7);
    libraryText->addWidget(
        PlainText::heading(QStringLiteral("当前本地词库"), Fonts::system(11, QFont::Medium), Palette::Role::Ink, this));
    m_path = new SelectableText(Fonts::monospace(10), Palette::Role::Secondary, 0, this);
    m_path->setFitsContent(true);
    m_path->setContextMenuPolicy(Qt::NoContextMenu);
    m_path->setWrapAnywhere(true);
    libraryText->addWidget(m_path);
    library->addLayout(libraryText, 1);
    layout->addLayout(library);

    layout->addWidget(paragraph(QStringLiteral("修改有版本记录，删除可以恢复。连接命令按应用的实际位置生成；"
                                               "把应用移到其他目录后，可重新复制命令连接。"),
                                Fonts::system(11), Palette::Role::Secondary, 5, this));

    auto* link = new TextButton(QStringLiteral("查看 Codex MCP 官方文档"), Fonts::system(11), Palette::Role::Accent, this);
    link->setPadding({0, 0, 2, 0});
    link->setFocusRing(3);
    link->setLink(true);
    m_link = link;
    connect(m_link, &QAbstractButton::clicked, this, &AgentConnectionView::openDocumentation);
    layout->addWidget(m_link, 0, Qt::AlignLeft);

    // The library path depends on the model's store, so it is read again whenever the model's
    // readiness changes.
    connect(&m_model, &AppModel::readyChanged, this, &AgentConnectionView::refresh);
    refresh();
}

// Reads the launch location on each call, so the command follows where the application was
// actually started from.
QString AgentConnectionView::command()
{
    return AgentCommand::registrationCommand(AgentCommand::serverPath());
}

QString AgentConnectionView::libraryPath() const
{
    // Holds the store for the duration of the call; with no store yet, the default library path is
    // shown.
    if (const std::shared_ptr<DictionaryStore> store = m_model.store())
        return store->path();
    return DictionaryStore::defaultPath();
}

void AgentConnectionView::copyCommand()
{
    // setText replaces everything the clipboard held, in every format.
    QGuiApplication::clipboard()->setText(command());
    // The model shows the confirmation toast once the clipboard is set.
    m_model.notify(QStringLiteral("已复制连接命令"));
}

void AgentConnectionView::openDocumentation()
{
    const QUrl url = AgentCommand::documentationUrl();
    // Opens only an http or https address with a host; otherwise the link does nothing.
    if ((url.scheme() == u"https" || url.scheme() == u"http") && !url.host().isEmpty())
        QDesktopServices::openUrl(url);
}

QSize AgentConnectionView::sizeHint() const
{
    // The height is the layout's height for the fixed width, so the wrapped command and path text
    // fit without scrolling.
    return {fixedWidth, heightForWidth(fixedWidth)};
}

void AgentConnectionView::showEvent(QShowEvent* event)
{
    // Refreshed before the base show event, so the texts are current whenever the view appears
    // again.
    refresh();
    QWidget::showEvent(event);
}

void AgentConnectionView::refresh()
{
    m_command->setText(command());
    m_path->setText(libraryPath());
    // The lengths of the texts change the wrapped height, so the host's layout must be told to
    // recompute.
    updateGeometry();
}
