#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The command that registers the agent server (the separate "varnoly" executable) with the codex
// agent tool, and the address of that tool's MCP documentation.
namespace AgentCommand {

// The agent server's path: "varnoly" in `folder`. Neither checked nor resolved.
QString serverPath(const QString& folder);
// The agent server next to this application's own executable: an absolute path, wherever the
// application was started from.
QString serverPath();

// "codex mcp add varnoly -- '<path>' mcp", the path quoted for a POSIX shell: every ' becomes '\''
// and nothing else is escaped.
QString registrationCommand(const QString& serverPath);

// The documentation's scheme and host, unless the setting `documentationBaseKey` names another.
inline constexpr const char16_t* defaultDocumentationBase = u"https://developers.openai.com";
inline constexpr const char* documentationBaseKey = "agentConnection/documentationBase";
inline constexpr const char16_t* documentationPath = u"/docs/extend/mcp";

// The documentation page under `base` (scheme and host, a port allowed): an http or https address
// with a host; anything else in `base` (a path, a query, user information) is ignored. No value when
// `base` is not such an address.
std::optional<QUrl> documentationUrl(const QString& base);
// The page under the configured base, or under the default one when the setting is absent or unusable.
QUrl documentationUrl();

}
