// The library file replaced or deleted while the window runs: the poll says so once, saves are
// refused with the same words and unsaved notes stay in memory, and "刷新词库" opens whatever file is at
// the path then, as start-up does.
#include "AppTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace AppTestSupport;

namespace {

enum class Swap { Replaced, Moved, Deleted };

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

qint64 logSize(const QString& library)
{
    const QFileInfo log(library + QStringLiteral("-wal"));
    return log.exists() ? log.size() : 0;
}

bool renameFile(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}

class AppLibraryFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::isolate(); }

    void swappedFile_data()
    {
        QTest::addColumn<Swap>("swap");
        // Whether the application is active: a swap is looked for either way.
        QTest::addColumn<bool>("active");
        QTest::newRow("replaced") << Swap::Replaced << true;
        QTest::newRow("deleted") << Swap::Deleted << true;
        QTest::newRow("replaced, inactive") << Swap::Replaced << false;
    }

    void swappedFile()
    {
        QFETCH(Swap, swap);
        QFETCH(bool, active);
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
        fixture.setActive(active);
        model.pollForExternalChanges();
        QTRY_COMPARE(model.error(), std::optional<QString>(gone));
        // The store lets go of the journal files beside the path at once.
        QTRY_VERIFY(!model.store()->isOpen());
        fixture.setActive(true);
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

    // The agent server was reading while a note was saved, so the log kept the save; the reader ended
    // and the file was replaced or moved before the next pass. The pass that finds it so gives the
    // save to the library's own file, never to the file now at the path.
    void aSaveAReaderHeldBackStaysWithItsLibrary_data()
    {
        QTest::addColumn<Swap>("swap");
        QTest::newRow("replaced") << Swap::Replaced;
        QTest::newRow("moved") << Swap::Moved;
    }

    void aSaveAReaderHeldBackStaysWithItsLibrary()
    {
        QFETCH(Swap, swap);
        ModelFixture fixture;
        const QString path = fixture.library().path();
        const QString copy = fixture.library().folder() + QStringLiteral("/copy.sqlite");
        const QString movedTo = fixture.library().folder() + QStringLiteral("/moved.sqlite");
        {
            DictionaryStore own(path, false);
            addEntries(own, 5);
            DictionaryStore other(copy, false);
            addEntries(other, otherEntries, QStringLiteral("other"));
        }
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());
        const QString note = QStringLiteral("读者还在时存下的理解");
        {
            TestSupport::OtherConnection reader(path);
            reader.exec(QStringLiteral("BEGIN; SELECT COUNT(*) FROM entries"));
            QVERIFY(saveNote(model, note));
            QVERIFY(logSize(path) > 0);
            reader.exec(QStringLiteral("COMMIT"));
        }
        QVERIFY(swap == Swap::Replaced ? renameFile(copy, path) : renameFile(path, movedTo));

        model.pollForExternalChanges();
        QTRY_COMPARE(model.error(), std::optional<QString>(DictionaryStore::fileGone().description()));
        QTRY_VERIFY(!model.store()->isOpen());
        fixture.destroyModel();

        TestSupport::OtherConnection file(swap == Swap::Replaced ? path : movedTo);
        QCOMPARE(file.text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        if (swap == Swap::Replaced) {
            QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM entries")), qint64(otherEntries));
        } else {
            QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM entries WHERE instr(payload,'") + note
                                 + QStringLiteral("')>0")),
                     qint64(1));
        }
    }

    // While the path names the library, the poll empties a log that a reader held a save in, as soon
    // as the reader is done, whether or not the application is active: a swap after that meets
    // nothing of this library's.
    void thePollEmptiesTheLogOnceTheReaderIsDone_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("active") << true;
        QTest::newRow("inactive") << false;
    }

    void thePollEmptiesTheLogOnceTheReaderIsDone()
    {
        QFETCH(bool, active);
        ModelFixture fixture;
        const QString path = fixture.library().path();
        addEntries(fixture.direct(), 5);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());
        fixture.setActive(active);
        model.pollForExternalChanges();
        {
            TestSupport::OtherConnection reader(path);
            reader.exec(QStringLiteral("BEGIN; SELECT COUNT(*) FROM entries"));
            QVERIFY(saveNote(model, QStringLiteral("读者还在时存下的理解")));
            QVERIFY(logSize(path) > 0);
            reader.exec(QStringLiteral("COMMIT"));
        }
        QTRY_COMPARE(logSize(path), qint64(0));
        QVERIFY(model.store()->isOpen());
        QVERIFY(!model.error());
    }

    // The library moved away (to the desktop's trash) and restored while the window runs: the poll
    // closed the store meanwhile, and "刷新词库" opens the file again, which then takes saves.
    void movedAwayAndBack()
    {
        ModelFixture fixture;
        const QString path = fixture.library().path();
        const QString away = fixture.library().folder() + QStringLiteral("/away.sqlite");
        addEntries(fixture.direct(), 5);
        AppModel& model = fixture.start();
        QTRY_VERIFY(model.selectedEntry().has_value());
        model.pollForExternalChanges();
        QVERIFY(renameFile(path, away));
        QTRY_COMPARE(model.error(), std::optional<QString>(DictionaryStore::fileGone().description()));
        QTRY_VERIFY(!model.store()->isOpen());
        QVERIFY(renameFile(away, path));
        model.setError(std::nullopt);
        // Back in place, the closed store says nothing more.
        idle(300);
        QVERIFY(!model.error());

        bool refreshed = false;
        model.refreshLibrary([&] { refreshed = true; });
        QVERIFY(ModelFixture::wait(refreshed));
        QVERIFY(model.store()->isOpen());
        QTRY_VERIFY(model.selectedEntry().has_value());
        QVERIFY2(saveNote(model, QStringLiteral("放回之后的理解")), qPrintable(model.error().value_or(QString())));
        idle(300);
        QVERIFY(!model.error());
        QCOMPARE(model.stats().entries, 5);
    }
};

QTEST_GUILESS_MAIN(AppLibraryFileTest)
#include "tst_app_library_file.moc"
