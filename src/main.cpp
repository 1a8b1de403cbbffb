// varnoly-desktop: the 岚页 application. One model for the life of the process, one main window over it.
#include "app/AppModel.h"
#include "ui/shell/AppIcon.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/QtTranslations.h"
#include "ui/shell/TerminationSignals.h"

#include <QApplication>
#include <QGuiApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Varnoly"));
    QCoreApplication::setApplicationName(QStringLiteral("Varnoly"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("岚页"));
    // Matches the installed varnoly-desktop.desktop, so the desktop shows its name and icon for our windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("varnoly-desktop"));
    QApplication::setWindowIcon(AppIcon::icon());
    QtTranslations::install(application);

    TerminationSignals termination;

    // The one model is made before every window and goes after them.
    AppModel::Environment environment;
    environment.isApplicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    AppModel model(std::move(environment));

    int status = 0;
    {
        MainWindow window(model);
        // On the way out the views save their state first (the reading position), then the model writes
        // the settings.
        QObject::connect(&application, &QCoreApplication::aboutToQuit, &window, [&window, &model] {
            window.flushViewState();
            model.prepareForQuit();
        });
        // kill and Ctrl+C quit through the same path as "退出", without asking about unsaved notes:
        // nobody may be there to answer.
        QObject::connect(&termination, &TerminationSignals::received, &window, &MainWindow::quitWithoutAsking);
        window.show();
        // Polling for outside changes waits while the application is not active.
        window.raise();
        window.activateWindow();
        status = application.exec();
    }
    return status;
}
