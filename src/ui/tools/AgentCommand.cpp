#include "ui/tools/AgentCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// Where the process was started from: the first argument is read against these, which may change
// later (a file dialog or a library path can move the working folder).
struct StartState {
    QString workingFolder;
    QString searchPath;
};

StartState& startState()
{
    static StartState state;
    return state;
}

void rememberStartState()
{
    startState() = {QDir::currentPath(), qEnvironmentVariable("PATH")};
}

// `path` made absolute against `workingFolder`, without "." steps or repeated slashes. Nothing else is
// tidied: with links on the way "a/link/.." is not "a".
QString absolutePath(const QString& path, const QString& workingFolder)
{
    const QString full = path.startsWith(QLatin1Char('/')) ? path : workingFolder + QLatin1Char('/') + path;
    QStringList steps;
    for (const QString& step : full.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (step != u".")
            steps.append(step);
    }
    return QLatin1Char('/') + steps.join(QLatin1Char('/'));
}

}

Q_COREAPP_STARTUP_FUNCTION(rememberStartState)

namespace AgentCommand {

QString serverPath(const QString& folder)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + QStringLiteral("varnoly");
    return folder + QStringLiteral("/varnoly");
}

QString launchFolder(const QString& argument, const QString& workingFolder, const QString& searchPath)
{
    if (!argument.contains(QLatin1Char('/'))) {
        // Found through PATH, as the shell found it; an empty entry is the working folder.
        for (const QString& entry : searchPath.split(QLatin1Char(':'))) {
            const QString folder = absolutePath(entry, workingFolder);
            const QFileInfo candidate(folder + QLatin1Char('/') + argument);
            if (candidate.isFile() && candidate.isExecutable())
                return folder;
        }
        return absolutePath({}, workingFolder);
    }
    const QString path = absolutePath(argument, workingFolder);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString serverPath()
{
    const QStringList arguments = QCoreApplication::arguments();
    const StartState& start = startState();
    if (arguments.isEmpty() || arguments.first().isEmpty() || start.workingFolder.isEmpty())
        return serverPath(QCoreApplication::applicationDirPath());
    return serverPath(launchFolder(arguments.first(), start.workingFolder, start.searchPath));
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
