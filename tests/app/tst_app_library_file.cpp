// The library file replaced or deleted while the window runs: the poll says so once, saves are
// refused with the same words and unsaved notes stay in memory, and "刷新词库" opens whatever file is at
// the path then, as start-up does.
#include "AppTestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace AppTestSupport;

namespace {

enum class Swap { Replaced, Deleted };

constexpr int otherEntries = 60;

bool saveNote(AppModel& model, const QString& note)
{
    bool finished = false;
    bool stored = false;
    const Entry entry = *model.selectedEntry();
    model.saveNote(note, entry, entry.revision, [&](bool succeeded) {
        stored = succeeded;
        finished = true;
    });
    return ModelFixture::wait(finished) && stored;
}

}

class AppLibraryFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::isolate(); }

    void swappedFile_data()
    {
        QTest::addColumn<Swap>("swap");
        QTest::newRow("replaced") << Swap::Replaced;
        QTest::newRow("deleted") << Swap::Deleted;
    }

    void swappedFile()
    {
        QFETCH(Swap, swap);
        ModelFixture fixture;
        const QString path = fixture.library().path();
        {
            DictionaryStore own(path, false);
            addEntries(own, 5);
        }
        const QString copy = fixture.library().folder() + QStringLiteral("/copy.sqlite");
        {
            DictionaryStore other(copy, false);
            addEntries(other, otherEntries, QStringLiteral("other"));
        }
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());
        QVERIFY(saveNote(model, QStringLiteral("换掉之前存下的理解")));
        const QString selected = *model.selectedID();
        model.noteDrafts().cache().insert(selected, NoteDraft{QStringLiteral("还没保存的理解"), model.selectedEntry()->revision, {}});

        if (swap == Swap::Replaced)
            QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0);
        else
            QVERIFY(QFile::remove(path));

        const QString gone = DictionaryStore::fileGone().description();
        QSignalSpy errors(&model, &AppModel::errorChanged);
        model.pollForExternalChanges();
        QTRY_COMPARE(model.error(), std::optional<QString>(gone));
        // Said once: after the alert is dismissed, the polls that follow keep quiet.
        model.setError(std::nullopt);
        const int said = int(errors.size());
        idle(300);
        QCOMPARE(int(errors.size()), said);

        // A save is refused in the same words, and no success is reported.
        QSignalSpy toasts(&model, &AppModel::toastChanged);
        QVERIFY(!saveNote(model, QStringLiteral("换掉之后写的理解")));
        QCOMPARE(model.error(), std::optional<QString>(gone));
        QCOMPARE(toasts.size(), 0);
        QVERIFY(model.noteDrafts().cache().contains(selected));

        bool refreshed = false;
        model.refreshLibrary([&] { refreshed = true; });
        QVERIFY(ModelFixture::wait(refreshed));
        QVERIFY2(model.store(), qPrintable(model.error().value_or(QString())));
        QVERIFY(model.store()->pathNamesOpenedFile());
        QCOMPARE(model.stats().entries, swap == Swap::Replaced ? otherEntries : 0);
        QCOMPARE(model.total(), swap == Swap::Replaced ? otherEntries : 0);
        QVERIFY(model.noteDrafts().cache().contains(selected));
        if (swap == Swap::Replaced) {
            // The file now at the path takes changes again.
            QTRY_VERIFY(model.selectedEntry() && model.selectedEntry()->id == model.entries().first().id);
            QVERIFY2(saveNote(model, QStringLiteral("新词库里的理解")), qPrintable(model.error().value_or(QString())));
        }
        fixture.destroyModel();

        TestSupport::OtherConnection file(path);
        QCOMPARE(file.text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM entries")), qint64(swap == Swap::Replaced ? otherEntries : 0));
    }
};

QTEST_GUILESS_MAIN(AppLibraryFileTest)
#include "tst_app_library_file.moc"
