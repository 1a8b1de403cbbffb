#include "core/store/DictionaryStore.h"
#include "core/support/DescribedError.h"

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
        const LibraryStats stats = store.stats();
        out << QStringLiteral("词条 %1 个（待温习 %2 个），废纸篓 %3 个。").arg(stats.entries).arg(stats.due).arg(stats.trash)
            << Qt::endl;
        for (const ReadingCollection& collection : store.collections(false))
            out << QStringLiteral("阅读集：") << collection.title << QStringLiteral("（%1 个词条）").arg(collection.entryIDs.size())
                << Qt::endl;
    } catch (const DescribedError& error) {
        err << QStringLiteral("无法打开词库 ") << path << QStringLiteral("：") << error.description() << Qt::endl;
        return 1;
    }
    return 0;
}
