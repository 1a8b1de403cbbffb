#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The command that registers the agent server (the separate "varnoly" executable) with the codex
// agent tool, and the address of that tool's MCP documentation.
namespace AgentCommand {

// The agent server's path: "varnoly" in `folder`. Neither checked nor resolved.
QString serverPath(const QString& folder);
// The folder of the executable that `argument` (the process's first argument) names, as it was named:
// relative to `workingFolder`, or for a bare name the first folder of `searchPath` (PATH) holding an
// executable of that name. Absolute; "." steps are dropped, but no link is followed and ".." stays.
QString launchFolder(const QString& argument, const QString& workingFolder, const QString& searchPath);
// The agent server beside this application as it was started: in the launch folder of the first
// argument, taken against the working folder and PATH that the process had at start-up.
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
