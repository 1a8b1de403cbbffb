#pragma once

#include <QWidget>

class AppModel;
class QAbstractButton;
class QPushButton;
class SelectableText;

// How to let AI agents read and write the library: the command that registers the agent server with
// the codex agent tool (shown, and copied with "复制连接命令"), three example requests, the library
// file the agent server shares, and a link to the tool's MCP documentation. It runs nothing itself.
//
// Shown as a sheet and as the settings window's content; "完成" and Escape emit `doneRequested()`,
// which its host answers by closing. 620 pixels wide, as tall as its content.
class AgentConnectionView : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 620;

    explicit AgentConnectionView(AppModel& model, QWidget* parent = nullptr);

    // The command shown and copied, and the library path shown (both read afresh on every use).
    static QString command();
    QString libraryPath() const;

    // Puts exactly the command on the clipboard and shows the toast.
    void copyCommand();
    // Opens the agent tool's MCP documentation in the browser.
    void openDocumentation();

    QSize sizeHint() const override;

    // Parts, for the views' tests.
    QPushButton* doneButton() const { return m_done; }
    QPushButton* copyButton() const { return m_copy; }
    QAbstractButton* documentationLink() const { return m_link; }
    SelectableText* commandText() const { return m_command; }
    SelectableText* pathText() const { return m_path; }

Q_SIGNALS:
    void doneRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AppModel& m_model;
    QPushButton* m_done;
    SelectableText* m_command;
    QPushButton* m_copy;
    SelectableText* m_path;
    QAbstractButton* m_link;
};
