// The symbol table: every name the views use draws, in exactly the colour asked for.
#include "ViewTestSupport.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbols.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// Every symbol name the views use.
const QStringList viewSymbols = {
    QStringLiteral("arrow.left"), QStringLiteral("arrow.right"), QStringLiteral("arrow.up.arrow.down"),
    QStringLiteral("arrow.up.right"), QStringLiteral("book"), QStringLiteral("book.closed"), QStringLiteral("bookmark"),
    QStringLiteral("bookmark.fill"), QStringLiteral("books.vertical"), QStringLiteral("checkmark"),
    QStringLiteral("checkmark.circle"), QStringLiteral("chevron.down"), QStringLiteral("chevron.right"),
    QStringLiteral("chevron.up"), QStringLiteral("clock"), QStringLiteral("clock.arrow.circlepath"),
    QStringLiteral("doc.badge.plus"), QStringLiteral("doc.on.doc"), QStringLiteral("doc.text"), QStringLiteral("ellipsis"),
    QStringLiteral("externaldrive"), QStringLiteral("eye"), QStringLiteral("leaf"),
    QStringLiteral("line.3.horizontal.decrease"), QStringLiteral("link"), QStringLiteral("magnifyingglass"),
    QStringLiteral("pencil.line"), QStringLiteral("plus"), QStringLiteral("plus.circle"),
    QStringLiteral("point.3.connected.trianglepath.dotted"), QStringLiteral("quote.bubble"), QStringLiteral("scope"),
    QStringLiteral("sidebar.left"), QStringLiteral("square.and.pencil"), QStringLiteral("square.grid.2x2"),
    QStringLiteral("square.stack.3d.up"), QStringLiteral("terminal"), QStringLiteral("text.book.closed"),
    QStringLiteral("trash"), QStringLiteral("xmark"), QStringLiteral("xmark.circle.fill"),
};

// Per-image tally of fully opaque pixels, partly transparent pixels, and the distinct colours of
// the opaque ones.
struct Coverage {
    int opaque = 0;
    int translucent = 0;
    QSet<QRgb> opaqueColours;
};

Coverage coverage(const QImage& source)
{
    // Converts to ARGB32 so every pixel reads as one unpremultiplied value, whatever format the
    // pixmap had.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Coverage result;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = image.pixel(x, y);
            // Only fully opaque pixels contribute colours, because antialiased edges blend with
            // transparency and would add near colours.
            if (qAlpha(rgb) == 255) {
                ++result.opaque;
                result.opaqueColours.insert(rgb);
            } else if (qAlpha(rgb) > 0) {
                ++result.translucent;
            }
        }
    return result;
}

}

class SymbolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyViewSymbolIsThere()
    {
        // The list length is pinned to 41. Names() having the same size as the list means the
        // table holds no names beyond those the views use.
        QCOMPARE(viewSymbols.size(), 41);
        for (const QString& name : viewSymbols)
            QVERIFY2(Symbols::contains(name), qPrintable(name));
        QCOMPARE(Symbols::names().size(), viewSymbols.size());
    }

    void drawsInTheColourAsked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("box");
        for (const QString& name : viewSymbols) {
            // Each symbol is tested twice, at 24 and 36 pixels on the symbols' grid, each time in
            // a different colour.
            QTest::newRow(qPrintable(name + QStringLiteral(" accent 24"))) << name << QColor(0x3E624C) << 24;
            QTest::newRow(qPrintable(name + QStringLiteral(" rust 36"))) << name << QColor(0xE8AF91) << 36;
        }
    }

    // On the symbols' grid (24, 36 pixels) strokes cover whole pixels: opaque pixels are exactly the
    // colour, and the shape is really drawn (an unreadable file would give an empty image or the
    // placeholder's warning).
    void drawsInTheColourAsked()
    {
        QFETCH(QString, name);
        QFETCH(QColor, colour);
        QFETCH(int, box);
        const QPixmap pixmap = Symbols::pixmap(name, box, colour);
        QCOMPARE(pixmap.size(), QSize(box, box));
        const Coverage drawn = coverage(pixmap.toImage());
        // More than box/3 opaque pixels (8 at 24, 12 at 36) shows that a shape was drawn; a
        // failure prints the count.
        QVERIFY2(drawn.opaque > box / 3, qPrintable(QString::number(drawn.opaque)));
        // Exactly one opaque colour is allowed: the one asked for.
        QCOMPARE(drawn.opaqueColours, QSet<QRgb>{colour.rgb()});

        // Off the 24-pixel grid strokes are antialiased: the shape is still there, in the colour.
        const QImage small = Symbols::pixmap(name, 17, colour).toImage().convertToFormat(QImage::Format_ARGB32);
        double covered = 0;
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x) {
                const QColor seen = small.pixelColor(x, y);
                covered += seen.alphaF();
                if (seen.alpha() >= 128) {
                    QVERIFY(std::abs(seen.red() - colour.red()) <= 2);
                    QVERIFY(std::abs(seen.green() - colour.green()) <= 2);
                    QVERIFY(std::abs(seen.blue() - colour.blue()) <= 2);
                }
            }
        // The summed alpha must exceed 17, equal to more than 17 fully covered pixels.
        QVERIFY2(covered > 17, qPrintable(QString::number(covered)));
    }

    void anUnknownNameWarnsAndDrawsAPlaceholder()
    {
        // The test fails if this warning is not emitted.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown symbol \"no.such.symbol\"")));
        const QPixmap pixmap = Symbols::pixmap(QStringLiteral("no.such.symbol"), 20, QColor(0x9B553B));
        const Coverage drawn = coverage(pixmap.toImage());
        // The placeholder is drawn in the asked colour, and asking for the unknown name does not
        // add it to the table.
        QVERIFY(drawn.opaque > 20);
        QCOMPARE(drawn.opaqueColours, QSet<QRgb>{QColor(0x9B553B).rgb()});
        QVERIFY(!Symbols::contains(QStringLiteral("no.such.symbol")));
    }

    // Weights are stroke widths: a bolder symbol covers more pixels.
    void weightsChangeTheStroke()
    {
        // Draws "leaf" in black at 45 px and counts every pixel with any alpha, so antialiased
        // edges count toward the stroke.
        const auto covered = [](Symbols::Weight weight) {
            const Coverage drawn = coverage(Symbols::pixmap(QStringLiteral("leaf"), 45, Qt::black, weight).toImage());
            return drawn.opaque + drawn.translucent;
        };
        QVERIFY(covered(Symbols::Weight::UltraLight) < covered(Symbols::Weight::Light));
        QVERIFY(covered(Symbols::Weight::Light) < covered(Symbols::Weight::Regular));
        QVERIFY(covered(Symbols::Weight::Regular) < covered(Symbols::Weight::Semibold));
    }

    // The boxes of text sizes, and painting centred in a rectangle wider than tall.
    void paintsCentred()
    {
        // Box sizes for text sizes: 14 gives 17 and 10 gives 12.
        QCOMPARE(Symbols::boxForFont(14), 17);
        QCOMPARE(Symbols::boxForFont(10), 12);
        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Symbols::paint(painter, QRectF(0, 0, 40, 20), QStringLiteral("plus"), Qt::black);
        painter.end();
        // The plus's centre lines cross at the rectangle's centre; its box spans x 10 to 30.
        QVERIFY(qAlpha(image.pixel(20, 10)) > 0);
        for (int y = 0; y < 20; ++y) {
            QCOMPARE(qAlpha(image.pixel(5, y)), 0);
            QCOMPARE(qAlpha(image.pixel(34, y)), 0);
        }
    }

    // An icon takes its palette colour when it is painted, so it follows the appearance.
    void iconsFollowTheAppearance()
    {
        ViewTestSupport::ViewFixture fixture;
        // The icon holds a palette role rather than a colour, and resolves it each time a pixmap
        // is made.
        const QIcon icon = Symbols::icon(QStringLiteral("checkmark"), Palette::Role::Accent);
        QCOMPARE(coverage(icon.pixmap(16).toImage()).opaqueColours, QSet<QRgb>{0xFF3E624C});
        Appearance::setOverride(Appearance::Mode::Dark);
        // The same icon object now paints in the dark appearance's accent colour.
        QCOMPARE(coverage(icon.pixmap(16).toImage()).opaqueColours, QSet<QRgb>{0xFFA6C4A2});
        // The disabled state has no fully opaque pixels, only translucent ones.
        const Coverage disabled = coverage(icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage());
        QCOMPARE(disabled.opaque, 0);
        QVERIFY(disabled.translucent > 0);
    }
};

QTEST_MAIN(SymbolsTest)
#include "tst_symbols.moc"
