// The second connection of the tests stands in for the agent server and reads what the store wrote:
// a query of its that fails must fail the test, or a check for 0 or "" passes on a broken query.
//
// Each case runs this binary again on one probe function and reads its verdict.
#include "TestSupport.h"

#include <QProcess>
#include <QTest>

namespace {

const char* const probeVariable = "VARNOLY_TEST_SUPPORT_PROBE";

}

class TestSupportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void failingQueriesFailTheTest_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("fails");
        QTest::newRow("scalar of a count") << u"scalar"_qs << u"SELECT COUNT(*) FROM entries"_qs << false;
        QTest::newRow("text of a pragma") << u"text"_qs << u"PRAGMA journal_mode"_qs << false;
        QTest::newRow("text of NULL") << u"text"_qs << u"SELECT NULL"_qs << false;
        QTest::newRow("scalar of a missing column") << u"scalar"_qs << u"SELECT nothing FROM entries"_qs << true;
        QTest::newRow("scalar of a missing table") << u"scalar"_qs << u"SELECT COUNT(*) FROM nowhere"_qs << true;
        QTest::newRow("scalar without a row") << u"scalar"_qs << u"SELECT rowid FROM entries WHERE 0"_qs << true;
        QTest::newRow("scalar of a text") << u"scalar"_qs << u"SELECT 'twelve'"_qs << true;
        QTest::newRow("scalar of a real") << u"scalar"_qs << u"SELECT 2.5"_qs << true;
        QTest::newRow("scalar of NULL") << u"scalar"_qs << u"SELECT NULL"_qs << true;
        QTest::newRow("scalar of a failing step") << u"scalar"_qs << u"SELECT abs(-9223372036854775807-1)"_qs << true;
        QTest::newRow("text of a missing column") << u"text"_qs << u"SELECT nothing FROM entries"_qs << true;
        QTest::newRow("text without a row") << u"text"_qs << u"SELECT payload FROM entries WHERE 0"_qs << true;
        QTest::newRow("exec of a missing table") << u"exec"_qs << u"DELETE FROM nowhere"_qs << true;
    }

    void failingQueriesFailTheTest()
    {
        QFETCH(QString, call);
        QFETCH(QString, sql);
        QFETCH(bool, fails);
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(probeVariable), call + u'\n' + sql);
        probe.setProcessEnvironment(environment);
        probe.start(QCoreApplication::applicationFilePath(), {u"probe"_qs});
        QVERIFY(probe.waitForFinished(60000));
        const QString output = QString::fromUtf8(probe.readAllStandardOutput());
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit, qPrintable(output));
        QVERIFY2(output.contains(u"PASS   : TestSupportTest::probe()"_qs) != fails, qPrintable(output));
        if (fails)
            QVERIFY2(output.contains(sql), qPrintable(output));
    }

    // Runs one call of the second connection when asked to by the test above.
    void probe()
    {
        const QStringList request = qEnvironmentVariable(probeVariable).split(u'\n');
        if (request.size() != 2)
            QSKIP("runs only as a probe of failingQueriesFailTheTest");
        TestSupport::TemporaryLibrary library;
        library.open();
        TestSupport::OtherConnection other(library.path());
        if (request.at(0) == u"scalar")
            other.scalar(request.at(1));
        else if (request.at(0) == u"text")
            other.text(request.at(1));
        else
            other.exec(request.at(1));
    }
};

QTEST_GUILESS_MAIN(TestSupportTest)
#include "tst_test_support.moc"
