// The chip flow layout: the arrangement rule, the layout over real widgets, and the chip itself.
#include "ViewTestSupport.h"
#include "ui/reading/ConceptChip.h"
#include "ui/common/ConceptFlowLayout.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using ViewTestSupport::ViewFixture;
using Arrangement = ConceptFlowLayout::Arrangement;
Q_DECLARE_METATYPE(ConceptFlowLayout::Arrangement)

namespace {

using Sizes = QList<QSizeF>;
using Points = QList<QPointF>;

// Chips of fixed ideal sizes whose text wraps when narrowed: given a width below its ideal width, a
// chip takes that width and grows by one line (its ideal height) per extra line.
ConceptFlowLayout::Measure wrappingChips(const Sizes& ideals, int* measured = nullptr)
{
    return [ideals, measured](qsizetype index, std::optional<qreal> width) {
        if (measured)
            ++*measured;
        const QSizeF ideal = ideals.at(index);
        if (!width)
            return ideal;
        const qreal lines = std::ceil(ideal.width() / *width);
        return QSizeF(*width, ideal.height() * lines);
    };
}

Arrangement arrangement(QSizeF size, Points positions, Sizes sizes)
{
    return Arrangement{size, positions, sizes};
}

}

class ConceptFlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void arrange_data()
    {
        QTest::addColumn<Sizes>("chips");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<Arrangement>("expected");
        const QSizeF a(40, 20), b(40, 20), c(30, 20);
        QTest::newRow("no chips") << Sizes{} << 100.0 << arrangement({0, 0}, {}, {});
        QTest::newRow("third chip wraps") << Sizes{a, b, c} << 100.0
                                          << arrangement({88, 48}, {{0, 0}, {48, 0}, {0, 28}}, {a, b, c});
        QTest::newRow("exact fit stays in the row") << Sizes{a, b} << 88.0
                                                    << arrangement({88, 20}, {{0, 0}, {48, 0}}, {a, b});
        QTest::newRow("fits only without the gap") << Sizes{a, b} << 85.0
                                                   << arrangement({40, 48}, {{0, 0}, {0, 28}}, {a, b});
        QTest::newRow("row as tall as its tallest chip")
            << Sizes{{40, 20}, {40, 30}, {40, 20}} << 100.0
            << arrangement({88, 58}, {{0, 0}, {48, 0}, {0, 38}}, {{40, 20}, {40, 30}, {40, 20}});
        QTest::newRow("wide chip gets the width, alone in its row")
            << Sizes{{60, 20}, {150, 20}, {30, 20}} << 100.0
            << arrangement({100, 96}, {{0, 0}, {0, 28}, {0, 76}}, {{60, 20}, {100, 40}, {30, 20}});
        QTest::newRow("wide first chip does not wrap")
            << Sizes{{150, 20}, {30, 20}} << 100.0
            << arrangement({100, 68}, {{0, 0}, {0, 48}}, {{100, 40}, {30, 20}});
        QTest::newRow("width 0 counts as 1")
            << Sizes{{2, 20}, {2, 20}} << 0.0 << arrangement({1, 88}, {{0, 0}, {0, 48}}, {{1, 40}, {1, 40}});
        QTest::newRow("negative width counts as 1")
            << Sizes{{2, 20}, {1, 20}} << -50.0 << arrangement({1, 68}, {{0, 0}, {0, 48}}, {{1, 40}, {1, 20}});
        QTest::newRow("width not a number counts as 1")
            << Sizes{{1, 20}} << std::numeric_limits<double>::quiet_NaN() << arrangement({1, 20}, {{0, 0}}, {{1, 20}});
        QTest::newRow("open width: one row")
            << Sizes{a, b, c} << std::numeric_limits<double>::max()
            << arrangement({126, 20}, {{0, 0}, {48, 0}, {96, 0}}, {a, b, c});
    }

    void arrange()
    {
        QFETCH(Sizes, chips);
        QFETCH(qreal, width);
        QFETCH(Arrangement, expected);
        int measured = 0;
        const Arrangement result = ConceptFlowLayout::arrange(chips.size(), wrappingChips(chips, &measured), width, 8, 8);
        QCOMPARE(result.size, expected.size);
        QCOMPARE(result.positions, expected.positions);
        QCOMPARE(result.sizes, expected.sizes);
        // Once per chip, twice for a chip wider than the row.
        int wide = 0;
        for (const QSizeF& chip : chips)
            wide += chip.width() > std::max(std::isnan(width) ? 1.0 : width, 1.0) ? 1 : 0;
        QCOMPARE(measured, chips.size() + wide);
    }

    // Over real chips: the height asked for a width is the height the placement fills; the placement
    // uses the rectangle's own width and origin; a chip too long for the row wraps its title.
    void layoutOverChips()
    {
        ViewFixture fixture;
        QWidget host;
        auto* layout = new ConceptFlowLayout(8, 8);
        QList<ConceptChip*> chips;
        for (const QString& title : {QStringLiteral("熵"), QStringLiteral("<b>边际成本</b> & 沉没成本"),
                                     QStringLiteral("一个很长很长的概念标题，长到一行放不下，需要折成两行才能看完，再长一些就要省略了"),
                                     QStringLiteral("贝叶斯")}) {
            auto* chip = new ConceptChip(title);
            chips.append(chip);
            layout->addWidget(chip);
        }
        host.setLayout(layout);
        QVERIFY(layout->hasHeightForWidth());
        for (int width : {120, 260, 400, 900}) {
            const Arrangement expected = layout->arrangement(width);
            QCOMPARE(layout->heightForWidth(width), int(std::ceil(expected.size.height())));
            layout->setGeometry(QRect(QPoint(13, 21), QSize(width, layout->heightForWidth(width))));
            for (int i = 0; i < chips.size(); ++i) {
                QCOMPARE(chips[i]->geometry().topLeft(), (QPoint(13, 21) + expected.positions[i].toPoint()));
                QCOMPARE(chips[i]->width(), int(expected.sizes[i].width()));
                QVERIFY(chips[i]->width() <= width);
            }
        }
        // The long chip at 260: given exactly the row's width, two lines high, the rest of its title cut.
        const Arrangement narrow = layout->arrangement(260);
        QCOMPARE(narrow.sizes[2].width(), 260.0);
        QCOMPARE(narrow.sizes[2].height(), qreal(chips[2]->heightForWidth(260)));
        QVERIFY(narrow.sizes[2].height() > chips[2]->sizeHint().height());
        QCOMPARE(narrow.positions[3].x(), 0.0);  // the chip after a full-width one starts a new row
        layout->setGeometry(QRect(0, 0, 260, layout->heightForWidth(260)));
        QVERIFY(chips[2]->isTitleElided());
        QVERIFY(!chips[0]->isTitleElided());
        // The size hint: as wide as the widest chip, as high as the rows there (all chips in one row
        // would make a parent as wide as the whole row).
        int widest = 0;
        for (ConceptChip* chip : chips)
            widest = std::max(widest, chip->sizeHint().width());
        QCOMPARE(layout->sizeHint(), QSize(widest, layout->heightForWidth(widest)));
    }

    // A chip is a button named by its title, shown as plain text; a title change re-measures it.
    void chip()
    {
        ViewFixture fixture;
        QWidget host;
        auto* layout = new ConceptFlowLayout(8, 8);
        auto* chip = new ConceptChip(QStringLiteral("<b>粗体</b> & 链接"));
        layout->addWidget(chip);
        host.setLayout(layout);
        QVERIFY(ViewFixture::show(host, {320, 120}));
        QCOMPARE(chip->accessibleName(), QStringLiteral("<b>粗体</b> & 链接"));
        QCOMPARE(chip->cursor().shape(), Qt::PointingHandCursor);
        QSignalSpy clicks(chip, &QAbstractButton::clicked);
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        QCOMPARE(clicks.count(), 1);
        const int before = chip->sizeHint().width();
        chip->setTitle(QStringLiteral("更长一些的标题"));
        QVERIFY(chip->sizeHint().width() != before);
        QTRY_COMPARE(chip->width(), chip->sizeHint().width());
        ViewTestSupport::saveShot(host, QStringLiteral("concept-chip"));
    }
};

QTEST_MAIN(ConceptFlowTest)
#include "tst_concept_flow.moc"
