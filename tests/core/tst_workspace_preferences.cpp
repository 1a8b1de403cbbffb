/*
 * Checks how ReadingWorkspacePreferences keeps one ReadingWorkspaceState per library id in an INI
 * QSettings file, as JSON bytes under a key built from a fixed prefix and the id. init gives each
 * test function a fresh temporary folder and settings object. Writes reach the settings on a
 * writer thread, so tests that read the settings or reopen the file call sync first, while load
 * right after save already returns the saved state. Unreadable records load as the default state.
 */
#include "TestSupport.h"

#include "core/workspace/ReadingWorkspacePreferences.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

namespace {

const QString libraryID = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
const QString key = QStringLiteral("reading-workspace-v1.0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");

// Two selections and two positions in separate sections, timestamps with six decimals and a
// non-default order, so a round trip shows any lost field or precision.
ReadingWorkspaceState sampleState()
{
    ReadingWorkspaceState state;
    state.recordSelection(QStringLiteral("collection:c1"), QStringLiteral("e1"), 1'780'000'000.123456);
    state.recordSelection(QStringLiteral("all"), QStringLiteral("e2"), 1'780'000'010.5);
    state.recordPosition(QStringLiteral("all"), QStringLiteral("e2"), ReadingPosition(640.75, true, false, 1'780'000'011.987654));
    state.recordPosition(QStringLiteral("collection:c1"), QStringLiteral("e1"), ReadingPosition(0, false, true, 1'780'000'001.000001));
    state.collectionOrder = CollectionOrder::Title;
    return state;
}

}

class WorkspacePreferencesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    // A fresh folder per test function keeps records of earlier tests out of the settings file.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = openSettings();
    }

    // The settings object is released before the folder holding its file is removed.
    void cleanup()
    {
        m_settings.reset();
        m_dir.reset();
    }

    void missingRecordLoadsDefault()
    {
        const ReadingWorkspacePreferences preferences(m_settings.get(), libraryID);
        QCOMPARE(preferences.load(), ReadingWorkspaceState());
    }

    void savesUnderLibraryKeyOnly()
    {
        ReadingWorkspacePreferences preferences(m_settings.get(), libraryID);
        // The key is the fixed prefix followed by the library id passed to the constructor.
        QCOMPARE(preferences.key(), key);
        preferences.save(sampleState());
        // The record reaches the settings on a writer thread.
        preferences.sync();
        // Exactly one key is written, and its value is a byte array, the only type load accepts.
        QCOMPARE(m_settings->allKeys(), QStringList{key});
        QCOMPARE(m_settings->value(key).typeId(), int(QMetaType::QByteArray));
    }

    void roundTripThroughDisk()
    {
        const ReadingWorkspaceState state = sampleState();
        ReadingWorkspacePreferences preferences(m_settings.get(), libraryID);
        preferences.save(state);
        QCOMPARE(preferences.load(), state);

        // The second QSettings reads the file itself, so it only sees the record once sync has
        // written it.
        preferences.sync();
        auto reopened = openSettings();
        QCOMPARE(ReadingWorkspacePreferences(reopened.get(), libraryID).load(), state);
    }

    void librariesKeepSeparateRecords()
    {
        // Both share one QSettings; their keys differ by library id, so saving either record
        // leaves the other as it was.
        ReadingWorkspacePreferences first(m_settings.get(), libraryID);
        ReadingWorkspacePreferences second(m_settings.get(), QStringLiteral("another-library"));
        first.save(sampleState());
        QCOMPARE(second.load(), ReadingWorkspaceState());
        ReadingWorkspaceState other;
        other.section = QStringLiteral("review");
        second.save(other);
        QCOMPARE(first.load(), sampleState());
        QCOMPARE(second.load(), other);
    }

    // Rows that load must reject: broken or non-object JSON, a record without positions, dates as
    // text, a number beyond the double range, and a valid record stored as a string, an integer or
    // a list rather than as bytes.
    void unreadableRecordLoadsDefault_data()
    {
        QTest::addColumn<QVariant>("stored");
        const QByteArray valid = R"({"section":"review","selectedEntries":{},"lastRead":{},"positions":{},"collectionOrder":"title"})";
        QTest::newRow("not JSON") << QVariant(QByteArray("{not json"));
        QTest::newRow("empty bytes") << QVariant(QByteArray());
        QTest::newRow("JSON array") << QVariant(QByteArray("[]"));
        QTest::newRow("no positions")
            << QVariant(QByteArray(R"({"section":"review","selectedEntries":{},"lastRead":{},"collectionOrder":"title"})"));
        QTest::newRow("ISO dates")
            << QVariant(QByteArray(R"({"section":"review","selectedEntries":{},"lastRead":{"c1":"2026-03-01T08:00:00Z"},)"
                                   R"("positions":{},"collectionOrder":"title"})"));
        QTest::newRow("number too large")
            << QVariant(QByteArray(R"({"section":"review","selectedEntries":{},"lastRead":{"c1":1e999},)"
                                   R"("positions":{},"collectionOrder":"title"})"));
        QTest::newRow("text value") << QVariant(QString::fromUtf8(valid));
        QTest::newRow("number value") << QVariant(42);
        QTest::newRow("list value") << QVariant(QStringList{QString::fromUtf8(valid)});
    }

    void unreadableRecordLoadsDefault()
    {
        QFETCH(QVariant, stored);
        m_settings->setValue(key, stored);
        ReadingWorkspacePreferences preferences(m_settings.get(), libraryID);
        QCOMPARE(preferences.load(), ReadingWorkspaceState());

        // The next save replaces the unreadable record.
        preferences.save(sampleState());
        QCOMPARE(preferences.load(), sampleState());
    }

    void validBytesLoad()
    {
        // Load shifts stored dates by 978,307,200 seconds, so the stored 0.5 becomes
        // 978,307,200.5; the unknown member extra is ignored.
        m_settings->setValue(key, QByteArray(R"({"section":"review","selectedEntries":{},"lastRead":{"c1":0.5},)"
                                             R"("positions":{},"collectionOrder":"newest","extra":[1]})"));
        const ReadingWorkspaceState state = ReadingWorkspacePreferences(m_settings.get(), libraryID).load();
        QCOMPARE(state.section, QStringLiteral("review"));
        QCOMPARE(state.lastRead.value(QStringLiteral("c1")), 978'307'200.5);
        QCOMPARE(state.collectionOrder, CollectionOrder::Newest);
    }

    void nonFiniteStateIsNotStored_data()
    {
        // Field 0 sets the offset of the position in all, 1 its updatedAt, and 2 adds a lastRead
        // entry for c1.
        QTest::addColumn<int>("field");
        QTest::addColumn<double>("number");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("offset infinite") << 0 << inf;
        QTest::newRow("offset NaN") << 0 << nan;
        QTest::newRow("offset minus infinite") << 0 << -inf;
        QTest::newRow("position time NaN") << 1 << nan;
        QTest::newRow("last read infinite") << 2 << inf;
    }

    void nonFiniteStateIsNotStored()
    {
        QFETCH(int, field);
        QFETCH(double, number);
        ReadingWorkspacePreferences preferences(m_settings.get(), libraryID);
        preferences.save(sampleState());
        preferences.sync();
        const QByteArray before = m_settings->value(key).toByteArray();

        ReadingWorkspaceState broken = sampleState();
        // The changed section means any write of the broken state would change the bytes, so the
        // equality below proves the save was dropped.
        broken.section = QStringLiteral("favorites");
        ReadingPosition& position = broken.positions[QStringLiteral("all")][QStringLiteral("e2")];
        // Setting offset directly skips the constructor, which would clamp a non-finite offset to
        // 0.
        if (field == 0)
            position.offset = number;
        else if (field == 1)
            position.updatedAt = number;
        else
            broken.lastRead.insert(QStringLiteral("c1"), number);
        preferences.save(broken);
        preferences.sync();

        QCOMPARE(m_settings->value(key).toByteArray(), before);
        QVERIFY(!before.contains("null"));
        QCOMPARE(preferences.load(), sampleState());
    }

private:
    // Each call opens an independent QSettings on the same INI file in the current folder.
    std::unique_ptr<QSettings> openSettings() const
    {
        return std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
};

QTEST_GUILESS_MAIN(WorkspacePreferencesTest)
#include "tst_workspace_preferences.moc"
