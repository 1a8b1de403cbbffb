#include "store/DictionaryStore.h"
#include "support/DescribedError.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnoly"));

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString path = DictionaryStore::defaultPath();
    try {
        DictionaryStore store(path, true);
        out << QStringLiteral("岚页词库：") << path << Qt::endl;
        out << QStringLiteral("词库标识：") << store.libraryIdentifier() << Qt::endl;
    } catch (const DescribedError& error) {
        err << QStringLiteral("无法打开词库 ") << path << QStringLiteral("：") << error.description() << Qt::endl;
        return 1;
    }
    return 0;
}
