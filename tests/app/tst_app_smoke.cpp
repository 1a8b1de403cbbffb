/*
 * Runs one pass through AppModel from end to end. It fills a store directly with 130 entries, then
 * starts the model. It saves an edit, searches, and after polling picks up an entry made outside
 * the model.
 */
#include "AppTestSupport.h"

#include <QTest>

class AppSmoke : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::isolate(); }
    void startsAndEdits()
    {
        AppTestSupport::ModelFixture fixture;
        // Titles are zero-padded to three digits, so i = 7 gives 词007 and the first one is 词000.
        for (int i = 0; i < 130; ++i)
            fixture.direct().create(TestSupport::draft(QStringLiteral("词%1").arg(i, 3, 10, QChar(u'0'))), QStringLiteral("mcp"));
        AppModel& model = fixture.start();
        QVERIFY(model.ready());
        // Only the first page is loaded: 60 of the 130 entries, while total still counts all 130.
        QCOMPARE(model.entries().size(), 60);
        QCOMPARE(model.total(), 130);
        QTRY_VERIFY(model.selectedEntry().has_value());
        QCOMPARE(model.selectedEntry()->title(), QStringLiteral("词000"));
        bool ok = false, finished = false;
        EntryDraft draft = model.selectedEntry()->content;
        draft.summary = QStringLiteral("新的解释");
        model.saveDraft(draft, model.selectedEntry(), [&](bool r) { ok = r; finished = true; });
        QVERIFY(AppTestSupport::ModelFixture::wait(finished));
        QVERIFY(ok);
        QVERIFY(!model.isSaving());
        QTRY_COMPARE(model.selectedEntry()->revision, 2);
        model.setSearch(QStringLiteral("词12"));
        // The search matches 词120 through 词129, ten titles.
        QTRY_COMPARE(model.total(), 10);
        // Polling is turned on before the direct create, so the new title 词120x joins the search
        // result and the count goes to 11.
        model.pollForExternalChanges();
        fixture.direct().create(TestSupport::draft(QStringLiteral("词120x")), QStringLiteral("mcp"));
        QTRY_COMPARE(model.total(), 11);
    }
};
QTEST_GUILESS_MAIN(AppSmoke)
#include "tst_app_smoke.moc"
