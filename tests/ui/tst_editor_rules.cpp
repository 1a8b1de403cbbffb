// The entry editor's pure rules: splitting the alias line, keeping untouched aliases, enabling the save
// button, and which search results the relation picker offers.
#include "core/model/EntryDraft.h"
#include "core/model/EntrySummary.h"
#include "core/model/LibraryError.h"
#include "ui/editor/EntryEditor.h"
#include "ui/editor/RelationPicker.h"

#include <QTest>

#include <optional>

// This registration lets the draftID column of visibleCandidates_data hold "no id" as an empty
// optional.
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace Qt::StringLiterals;

namespace {

// Only id and title are set. The title is 词 followed by the id, so a row with id "a" has the title
// 词a.
EntrySummary summary(const QString& id)
{
    EntrySummary row;
    row.id = id;
    row.title = QStringLiteral("词") + id;
    return row;
}

// The rows are reduced to their ids in order, so a comparison failure shows which candidates were
// kept and in what order.
QStringList ids(const QList<EntrySummary>& rows)
{
    QStringList result;
    for (const EntrySummary& row : rows)
        result.append(row.id);
    return result;
}

}

class EditorRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitAliases_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("aliases");
        QTest::newRow("both commas, blanks, empties") << QStringLiteral(",  甲 ，乙,,丙  ，") << QStringList{u"甲"_s, u"乙"_s, u"丙"_s};
        QTest::newRow("only separators and spaces") << QStringLiteral(" ,，  ,， , ") << QStringList{};
        QTest::newRow("empty line") << QString() << QStringList{};
        QTest::newRow("inner space kept") << QStringLiteral("a b") << QStringList{u"a b"_s};
        QTest::newRow("enumeration comma is no separator") << QStringLiteral("甲、乙") << QStringList{u"甲、乙"_s};
        QTest::newRow("repeats and order kept") << QStringLiteral("B, A, B") << QStringList{u"B"_s, u"A"_s, u"B"_s};
        QTest::newRow("ideographic space trimmed") << QStringLiteral("\u3000甲\u3000，乙") << QStringList{u"甲"_s, u"乙"_s};
        QTest::newRow("no-break space trimmed") << QStringLiteral("\u00A0甲\u00A0") << QStringList{u"甲"_s};
        QTest::newRow("tabs trimmed") << QStringLiteral("\t甲\t,乙") << QStringList{u"甲"_s, u"乙"_s};
        QTest::newRow("inner line feed kept") << QStringLiteral("甲\n乙, 丙") << QStringList{u"甲\n乙"_s, u"丙"_s};
        QTest::newRow("line breaks at the ends kept") << QStringLiteral(" \n甲\u2028 ") << QStringList{u"\n甲\u2028"_s};
        // A number written with a thousands comma is cut in two. This is why aliasesToSave must
        // not re-split an unchanged line.
        QTest::newRow("a number with a comma splits") << QStringLiteral("1,000") << QStringList{u"1"_s, u"000"_s};
    }
    void splitAliases()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, aliases);
        QCOMPARE(EntryEditor::splitAliases(line), aliases);
    }

    // An alias line the user never changed keeps the aliases it was made from: joining them with ", "
    // and splitting again would cut an alias that holds a comma.
    void aliasesToSave_data()
    {
        // stored is the list the entry had, line is what the field now holds, and saved is the
        // list expected to be written.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("saved");
        const QStringList number{u"1,000"_s};
        const QStringList wide{u"甲，乙"_s, u"丙"_s};
        QTest::newRow("untouched number") << number << QStringLiteral("1,000") << number;
        // The stored list [甲，乙, 丙] joins to "甲，乙, 丙". The line equals that text, so the stored
        // list comes back whole. Splitting it would instead give three aliases 甲, 乙 and 丙.
        QTest::newRow("untouched full-width comma") << wide << QStringLiteral("甲，乙, 丙") << wide;
        QTest::newRow("untouched plain aliases") << QStringList{u"A"_s, u"B"_s} << QStringLiteral("A, B")
                                                 << QStringList{u"A"_s, u"B"_s};
        // The line differs from the joined stored list, so it is split: "1,000, 千" gives 1, 000
        // and 千.
        QTest::newRow("edited line is split") << number << QStringLiteral("1,000, 千") << QStringList{u"1"_s, u"000"_s, u"千"_s};
        QTest::newRow("edited to empty") << number << QString() << QStringList{};
        // With nothing stored, the initial text is empty and differs from the line, so the line is
        // split on the full-width comma.
        QTest::newRow("new entry") << QStringList{} << QStringLiteral("甲，乙") << QStringList{u"甲"_s, u"乙"_s};
    }
    void aliasesToSave()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, line);
        QFETCH(QStringList, saved);
        // The initial text is rebuilt the way the rows assume the field was filled: the stored
        // aliases joined with ", ". Untouched rows therefore match it exactly.
        const QString initial = stored.join(QStringLiteral(", "));
        QCOMPARE(EntryEditor::aliasesToSave(line, initial, stored), saved);
    }

    // The button follows the library's own rule for a title and a summary: with nothing else wrong in
    // the draft, saving is offered exactly when the library would store the draft (and no change is
    // being saved). The other rules are the library's to report when the draft is stored.
    void canSave_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("stored");
        const QString filled = QStringLiteral("一句话。");
        QTest::newRow("filled") << QStringLiteral("残差流") << filled << false << true << true;
        QTest::newRow("empty title") << QString() << filled << false << false << false;
        QTest::newRow("spaces title") << QStringLiteral("   ") << filled << false << false << false;
        QTest::newRow("line breaks title") << QStringLiteral("\n\r\n\u2028") << filled << false << false << false;
        QTest::newRow("ideographic space title") << QStringLiteral("\u3000") << filled << false << false << false;
        QTest::newRow("no-break space title") << QStringLiteral("\u00A0") << filled << false << false << false;
        QTest::newRow("next line title") << QStringLiteral("\u0085") << filled << false << false << false;
        QTest::newRow("paragraph separator title") << QStringLiteral("\u2029") << filled << false << false << false;
        QTest::newRow("vertical tab and form feed title") << QStringLiteral("\v\f") << filled << false << false << false;
        QTest::newRow("zero-width space title") << QStringLiteral("\u200B") << filled << false << true << true;
        QTest::newRow("byte order mark title") << QStringLiteral("\uFEFF") << filled << false << true << true;
        QTest::newRow("one character with spaces") << QStringLiteral(" x ") << filled << false << true << true;
        QTest::newRow("empty summary") << QStringLiteral("x") << QString() << false << false << false;
        QTest::newRow("spaces summary") << QStringLiteral("x") << QStringLiteral(" \t ") << false << false << false;
        QTest::newRow("line breaks summary") << QStringLiteral("x") << QStringLiteral("\n\n") << false << false << false;
        QTest::newRow("ideographic spaces summary") << QStringLiteral("x") << QStringLiteral("\u3000\u3000") << false << false << false;
        QTest::newRow("combining mark summary") << QStringLiteral("x") << QStringLiteral("\u0301") << false << true << true;
        QTest::newRow("both blank") << QStringLiteral(" ") << QStringLiteral("\t") << false << false << false;
        // The draft itself is valid here (stored is true), yet the button is off only because a
        // save is running.
        QTest::newRow("saving") << QStringLiteral("x") << filled << true << false << true;
        // With 201 characters the button is still on, but validated() refuses the title. The
        // length limit is left for the library to report.
        QTest::newRow("title over 200 characters") << QString(201, u'词') << filled << false << true << false;
    }
    void canSave()
    {
        QFETCH(QString, title);
        QFETCH(QString, summary);
        QFETCH(bool, saving);
        QFETCH(bool, enabled);
        QFETCH(bool, stored);
        EntryDraft draft;
        draft.title = title;
        draft.summary = summary;
        QCOMPARE(EntryEditor::canSave(draft, saving), enabled);
        // taken starts true and turns false only if validated() throws LibraryError. The returned
        // draft is discarded, since only acceptance is checked.
        bool taken = true;
        try {
            (void)draft.validated();
        } catch (const LibraryError&) {
            taken = false;
        }
        QCOMPARE(taken, stored);
    }

    // The picker leaves out the draft's own id and every id it already relates to. The rest keep
    // their order. Repeated related ids do no harm, and a draft without an id loses only the
    // related ones.
    void visibleCandidates_data()
    {
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<std::optional<QString>>("draftID");
        QTest::addColumn<QStringList>("related");
        QTest::addColumn<QStringList>("visible");
        const QStringList all{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        QTest::newRow("itself left out") << all << std::optional<QString>(u"b"_s) << QStringList{} << QStringList{u"a"_s, u"c"_s, u"d"_s};
        QTest::newRow("already related left out") << all << std::optional<QString>(u"x"_s) << QStringList{u"d"_s, u"a"_s, u"d"_s}
                                                  << QStringList{u"b"_s, u"c"_s};
        QTest::newRow("new draft without id") << all << std::optional<QString>() << QStringList{u"c"_s}
                                              << QStringList{u"a"_s, u"b"_s, u"d"_s};
        QTest::newRow("nothing left") << QStringList{u"a"_s, u"b"_s} << std::optional<QString>(u"a"_s) << QStringList{u"b"_s}
                                      << QStringList{};
    }
    void visibleCandidates()
    {
        QFETCH(QStringList, candidates);
        QFETCH(std::optional<QString>, draftID);
        QFETCH(QStringList, related);
        QFETCH(QStringList, visible);
        QList<EntrySummary> rows;
        for (const QString& id : candidates)
            rows.append(summary(id));
        // Rows are built from the candidate ids, and the picker's result is mapped back to ids for
        // comparison.
        QCOMPARE(ids(RelationPicker::visibleCandidates(rows, draftID, related)), visible);
    }
};

// No application object is created, so every rule here is called as a plain function without
// widgets.
QTEST_APPLESS_MAIN(EditorRulesTest)
#include "tst_editor_rules.moc"
