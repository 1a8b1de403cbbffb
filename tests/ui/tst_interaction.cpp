// The pointing hand over item-view rows, the clickable disclosure, TextBlock and plain data texts.
#include "ViewTestSupport.h"
#include "ui/common/ClickableDisclosure.h"
#include "ui/common/PlainText.h"
#include "ui/common/PointingHand.h"
#include "ui/common/TextBlock.h"
#include "ui/theme/Fonts.h"

#include <QAccessible>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

using ViewTestSupport::ViewFixture;

// Each private slot is a test that QTEST_MAIN runs in declaration order, and a slot ending in
// _data fills the rows that QFETCH reads in the slot of the same name without the suffix.
class InteractionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The viewport shows the hand only over enabled rows, and follows rows that change under a still
    // pointer.
    void handOverEnabledRowsOnly()
    {
        ViewFixture fixture;
        QStandardItemModel model;
        for (const char* text : {"一", "二", "三"})
            model.appendRow(new QStandardItem(QString::fromUtf8(text)));
        // Disabling the middle row puts a disabled row between two enabled ones, so the pointer
        // passes enabled, disabled, enabled.
        model.item(1)->setEnabled(false);
        QListView view;
        view.setModel(&model);
        // The hand is installed on the view, but every check reads the viewport's cursor, because
        // the pointer moves over the viewport.
        setPointingHand(&view);
        QVERIFY(ViewFixture::show(view, {200, 200}));
        QWidget* viewport = view.viewport();

        ViewTestSupport::movePointer(viewport, view.visualRect(model.index(0, 0)).center());
        QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
        ViewTestSupport::movePointer(viewport, view.visualRect(model.index(1, 0)).center());
        QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
        ViewTestSupport::movePointer(viewport, view.visualRect(model.index(2, 0)).center());
        QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
        // This point lies near the bottom of the 200-pixel view, below the three short rows, so no
        // index is under it and the arrow must return.
        ViewTestSupport::movePointer(viewport, {100, 190});
        QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);

        // The real cursor is placed on row 2 without any move event, and then that row is removed.
        // The cursor has to turn back to the arrow although the pointer never moves, so
        // QTRY_COMPARE waits for the change to arrive through the event loop.
        QCursor::setPos(viewport->mapToGlobal(view.visualRect(model.index(2, 0)).center()));
        model.removeRow(2);
        QTRY_COMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
    }

    // A click anywhere on the header row toggles, also far right of the label; the content is built
    // only when first opened; screen readers read the state as the value.
    void disclosure()
    {
        ViewFixture fixture;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* disclosure = new ClickableDisclosure;
        auto* label = PlainText::label(QStringLiteral("来自哪里"), Fonts::system(12), Palette::Role::Secondary);
        disclosure->setLabel(label);
        // The counter records each call of the factory. The pointer keeps the built label so later
        // checks can reach it, and the lambda captures both by reference.
        int built = 0;
        QLabel* content = nullptr;
        disclosure->setContentFactory([&] {
            ++built;
            content = new QLabel(QStringLiteral("来源"));
            return content;
        });
        layout->addWidget(disclosure);
        layout->addStretch();
        QVERIFY(ViewFixture::show(window, {400, 200}));
        // The spy is created after the window is shown, so it counts only the toggles that follow.
        QSignalSpy changed(disclosure, &ClickableDisclosure::expandedChanged);
        DisclosureHeader* header = disclosure->header();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(header);
        QVERIFY(accessible);

        QCOMPARE(built, 0);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("来自哪里"));
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("已收起"));
        QCOMPARE(accessible->childCount(), 0);
        // The header is more than 100 pixels wider than its label. The click three pixels from its
        // right edge therefore lands well outside the text, yet it must still toggle.
        QVERIFY(header->width() > label->geometry().right() + 100);

        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() - 3, header->height() / 2));
        QVERIFY(disclosure->isExpanded());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(built, 1);
        QTRY_VERIFY(content->isVisible());
        // The content is indented 17 pixels from the header's left edge, both measured in window
        // coordinates.
        QCOMPARE(content->mapTo(&window, QPoint(0, 0)).x() - header->mapTo(&window, QPoint(0, 0)).x(), 17);
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("已展开"));
        QVERIFY(accessible->state().expanded);
        ViewTestSupport::saveShot(window, QStringLiteral("disclosure-expanded"));

        // A second click, this time on the label's centre, collapses the disclosure. The content
        // widget is hidden but kept, because the same pointer is still used below.
        QTest::mouseClick(header, Qt::LeftButton, {}, label->geometry().center());
        QVERIFY(!disclosure->isExpanded());
        QVERIFY(!content->isVisible());
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("已收起"));

        // Set by its owner: no signal, and the content stays built once.
        disclosure->setExpanded(true);
        // The count stays at the two clicks, so setExpanded emitted nothing.
        QCOMPARE(changed.size(), 2);
        QVERIFY(content->isVisible());
        // Opening again reuses the existing content, so the factory still has exactly one call.
        QCOMPARE(built, 1);
    }

    void textBlock_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maximumLines");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("elided");
        // The title is repeated five times. At the test's width and font this wraps to three
        // lines, as the rows using it expect.
        const QString three = QStringLiteral("一个很长很长的阅读集标题，").repeated(5);
        QTest::newRow("one line") << QStringLiteral("短标题") << 2 << 1 << false;
        QTest::newRow("three lines cut after two") << three << 2 << 2 << true;
        // A maximum of 0 means no limit, so all three lines count and nothing is cut.
        QTest::newRow("three lines, no limit") << three << 0 << 3 << false;
        QTest::newRow("line break kept") << QStringLiteral("第一行\n第二行") << 0 << 2 << false;
        // The explicit line break makes a second line. With a limit of 1 that line is cut, and the
        // block reports itself elided.
        QTest::newRow("line break beyond the limit") << QStringLiteral("第一行\n第二行") << 1 << 1 << true;
        // A null string gives zero lines and a height of 0.
        QTest::newRow("empty") << QString() << 2 << 0 << false;
    }

    // Lines at a width, the cut, and a height that follows the lines and their spacing.
    void textBlock()
    {
        QFETCH(QString, text);
        QFETCH(int, maximumLines);
        QFETCH(int, lines);
        QFETCH(bool, elided);
        TextBlock block(text);
        block.setFont(Fonts::system(13, QFont::Medium));
        block.setMaximumLines(maximumLines);
        block.setLineSpacing(4);
        // 13 × 25 = 325 pixels.
        const int width = 13 * 25;
        QCOMPARE(block.lineCount(width), lines);
        QCOMPARE(block.isElided(width), elided);
        const qreal lineHeight = QFontMetricsF(block.font()).height();
        // The spacing of 4 comes only between lines. For example, two lines with a line height of
        // 17.5 give ceil(35 + 4) = 39. With zero lines, std::max keeps the spacing term at 0, so
        // the height is 0.
        QCOMPARE(block.heightForWidth(width), static_cast<int>(std::ceil(lines * lineHeight + std::max(0, lines - 1) * 4)));
    }

    void plainTexts_data()
    {
        QTest::addColumn<QString>("text");
        // Each row holds markup, a file reference, ampersands or entities, and each must come back
        // exactly as written.
        QTest::newRow("bold tag") << QStringLiteral("<b>x</b>");
        QTest::newRow("image") << QStringLiteral("<img src=\"/etc/passwd\">");
        QTest::newRow("ampersand") << QStringLiteral("A & B &amp; C");
        QTest::newRow("markdown and entities") << QStringLiteral("**粗体** &lt; 1");
    }

    // Data shows as written: in a label, in a tooltip (which Qt renders as rich text) and in an action.
    void plainTexts()
    {
        QFETCH(QString, text);
        // The label has no parent, so QScopedPointer owns it and deletes it at the end of each
        // row.
        QScopedPointer<QLabel> label(PlainText::label(text, Fonts::system(13), Palette::Role::Ink));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), text);

        const QString tooltip = PlainText::toolTip(text);
        // The tooltip is rich text, yet parsing it as HTML must give back the original characters.
        // So markup in the data is escaped, not interpreted.
        QVERIFY(Qt::mightBeRichText(tooltip));
        QTextDocument document;
        document.setHtml(tooltip);
        QCOMPARE(document.toPlainText(), text);
        QVERIFY(!tooltip.contains(QStringLiteral("<img")));
        QVERIFY(!tooltip.contains(QStringLiteral("<b>")));

        // Undoing the doubled ampersands must restore the text. For example, "A & B" is expected
        // to become "A && B", so no mnemonic is created.
        QCOMPARE(QString(PlainText::actionText(text)).replace(QStringLiteral("&&"), QStringLiteral("&")), text);
        // An empty input gives an empty tooltip rather than a wrapped empty string.
        QCOMPARE(PlainText::toolTip(QString()), QString());
    }
};

// Expands to a main that creates the application object and runs InteractionTest.
QTEST_MAIN(InteractionTest)
#include "tst_interaction.moc"
