// The view tests' own tools: the busy-flag probe and the screenshots.
#include "AppModelProbe.h"
#include "ViewTestSupport.h"
#include "ui/shell/PanePlaceholder.h"

#include <QDir>
#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using ViewTestSupport::ViewFixture;
// Needed so the enum can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(AppModelProbe::Flag)

class ViewSupportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void probeHoldsAFlagForItsLifetime_data()
    {
        QTest::addColumn<AppModelProbe::Flag>("flag");
        QTest::newRow("loading") << AppModelProbe::Flag::Loading;
        QTest::newRow("saving") << AppModelProbe::Flag::Saving;
    }

    void probeHoldsAFlagForItsLifetime()
    {
        QFETCH(AppModelProbe::Flag, flag);
        ViewFixture fixture;
        AppModel& model = fixture.start();
        // Reads whichever busy flag the current row is about, so one body covers both rows.
        const auto value = [&] { return flag == AppModelProbe::Flag::Loading ? model.isLoading() : model.isSaving(); };
        QSignalSpy changed(&model, &AppModel::changed);
        QVERIFY(!value());
        {
            // The probe raises the flag on construction and lowers it on destruction; each step
            // emits changed once, giving 1 inside the scope and 2 after it.
            AppModelProbe probe(model, flag);
            QVERIFY(value());
            QCOMPARE(changed.size(), 1);
            // While the model reports loading, moving to the next entry is refused.
            if (flag == AppModelProbe::Flag::Loading)
                QVERIFY(!model.canSelectNext());
        }
        QVERIFY(!value());
        QCOMPARE(changed.size(), 2);
    }

    // A seeded fixture starts on the application's first-run content.
    void seededFixture()
    {
        // Passing true seeds the store; the default fixture used elsewhere starts empty.
        ViewFixture fixture(true);
        AppModel& model = fixture.start();
        QCOMPARE(model.error(), std::nullopt);
        QVERIFY(model.stats().entries > 0);
        QCOMPARE(model.collections().size(), 1);
        QVERIFY(!model.entries().isEmpty());
    }

    // Both appearances are written, to the build's folder or to the one the environment names, and the
    // appearance the test had is back afterwards.
    void shotsInBothAppearances_data()
    {
        QTest::addColumn<bool>("chosenFolder");
        QTest::newRow("build folder") << false;
        QTest::newRow("folder from the environment") << true;
    }
    void shotsInBothAppearances()
    {
        QFETCH(bool, chosenFolder);
        QTemporaryDir chosen;
        QVERIFY(chosen.isValid());
        // A path inside the temporary folder that is not created here, so saveShot must accept a
        // folder that does not exist yet.
        const QString folderName = chosen.filePath(QStringLiteral("shots"));
        // Saved so the scope guard can put the variable back as it was, leaving other tests
        // unaffected.
        const QByteArray before = qgetenv("VARNOLY_SHOTS_DIR");
        if (chosenFolder)
            qputenv("VARNOLY_SHOTS_DIR", folderName.toUtf8());
        // The guard also runs on an early return from a failed comparison; an empty previous value
        // is restored as unset.
        const auto restore = qScopeGuard([&before] {
            if (before.isEmpty())
                qunsetenv("VARNOLY_SHOTS_DIR");
            else
                qputenv("VARNOLY_SHOTS_DIR", before);
        });
        // The chosen folder must be used only when the variable is set.
        QCOMPARE(ViewTestSupport::shotsFolder() == folderName, chosenFolder);
        ViewFixture fixture;
        PanePlaceholder view(Palette::Role::Paper);
        QVERIFY(ViewFixture::show(view, {40, 30}));
        // One call writes both images: name.png in light and name-dark.png in dark.
        ViewTestSupport::saveShot(view, QStringLiteral("support-placeholder"));
        const QDir folder(ViewTestSupport::shotsFolder());
        const QImage light(folder.filePath(QStringLiteral("support-placeholder.png")));
        const QImage dark(folder.filePath(QStringLiteral("support-placeholder-dark.png")));
        // Point (5,5) lies inside the 40×30 placeholder, whose paint is Paper in each mode.
        QCOMPARE(light.pixelColor(5, 5), Palette::color(Palette::Role::Paper, Appearance::Mode::Light));
        QCOMPARE(dark.pixelColor(5, 5), Palette::color(Palette::Role::Paper, Appearance::Mode::Dark));
        // After a dark shot has been written, the appearance must be light again.
        QCOMPARE(Appearance::current(), Appearance::Mode::Light);
    }
};

QTEST_MAIN(ViewSupportTest)
#include "tst_view_support.moc"
