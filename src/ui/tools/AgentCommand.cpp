#include "ui/tools/AgentCommand.h"

#include <QCoreApplication>
#include <QSettings>

namespace AgentCommand {

QString serverPath(const QString& folder)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + QStringLiteral("varnoly");
    return folder + QStringLiteral("/varnoly");
}

QString serverPath()
{
    // The folder of the running executable as the system reports it: always absolute (the first
    // argument of the process may be relative or a bare name).
    return serverPath(QCoreApplication::applicationDirPath());
}

QString registrationCommand(const QString& serverPath)
{
    QString quoted = serverPath;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QStringLiteral("codex mcp add varnoly -- '") + quoted + QStringLiteral("' mcp");
}

std::optional<QUrl> documentationUrl(const QString& base)
{
    const QUrl url(base.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;
    QUrl page;
    page.setScheme(scheme);
    page.setHost(url.host());
    page.setPort(url.port());
    page.setPath(QString::fromUtf16(documentationPath));
    return page;
}

QUrl documentationUrl()
{
    const QSettings settings;
    const QString configured = settings.value(QLatin1StringView(documentationBaseKey)).toString();
    if (std::optional<QUrl> url = documentationUrl(configured))
        return *url;
    return *documentationUrl(QString::fromUtf16(defaultDocumentationBase));
}

}
