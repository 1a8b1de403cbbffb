#include "app/AppModel.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QGuiApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnoly"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("岚页"));

    // The one model lives longer than every window.
    AppModel::Environment environment;
    environment.isApplicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    AppModel model(std::move(environment));

    MainWindow window(model);
    // The reading pane saves where the reader was, then the model writes the reading workspace.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &window, [&window] { window.prepareForQuit(); });
    window.show();
    window.activateWindow();
    return application.exec();
}
