// The palette and its appearance, the title fonts, and the theme's buttons.
#include "ViewTestSupport.h"
#include "ui/common/ClickableDisclosure.h"
#include "ui/common/PlainText.h"
#include "ui/shell/PanePlaceholder.h"
#include "ui/theme/Fonts.h"
#include "ui/common/MossButton.h"
#include "ui/theme/Palette.h"
#include "ui/common/QuietIconButton.h"
#include "ui/common/SectionTitle.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/ThemeColors.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using ViewTestSupport::ViewFixture;

namespace {

// Renders the whole widget into an image and reads one pixel, so the point is in the widget's own
// coordinates and covers everything painted inside it, children included.
QColor pixel(QWidget& widget, QPoint at)
{
    return widget.grab().toImage().pixelColor(at);
}

// Compares red, green and blue only, ignoring alpha, and lets each channel differ by the
// tolerance; with the default 2, (62,98,76) matches (64,99,76) but not (65,98,76).
bool near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Per-channel source-over mixing onto an opaque bottom; the result is opaque whatever the inputs'
// alpha.
QColor blend(const QColor& top, const QColor& bottom, double alpha)
{
    // Rounds rather than truncates, so the blend matches a painter that rounds; for example 62 *
    // 0.4 + 252 * 0.6 = 176.0 stays 176, and 100.5 becomes 101.
    const auto mix = [alpha](int a, int b) { return static_cast<int>(std::lround(a * alpha + b * (1 - alpha))); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

// The colours of the opaque pixels a widget paints, minus the background.
QSet<QRgb> paintedColours(QWidget& widget, const QColor& background)
{
    QSet<QRgb> colours;
    const QImage image = widget.grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // OR-ing in 0xFF000000 makes every pixel fully opaque, so colours are compared by RGB
            // alone and a half-transparent edge pixel counts under its RGB value.
            const QRgb rgb = image.pixel(x, y) | 0xFF000000;
            // The background is forced opaque the same way, so only pixels whose RGB differs from
            // it are collected.
            if (rgb != (background.rgb() | 0xFF000000))
                colours.insert(rgb);
        }
    return colours;
}

}

// The test functions share one process-wide appearance, which several of them override, so each
// relies on cleanup to hand the next one the platform-derived appearance again.
class ThemeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and drops any override, so appearance falls back to what the
    // application palette says.
    void cleanup() { Appearance::setOverride(std::nullopt); }

    // Each role gets three rows: a light window, a dark window and an invalid colour, which must
    // resolve to the light values.
    void colours_data()
    {
        QTest::addColumn<Palette::Role>("role");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QString>("expected");
        const QColor lightWindow(0xEF, 0xEF, 0xEF);
        const QColor darkWindow(0x20, 0x20, 0x20);
        // A default-constructed QColor is invalid; its row expects the light column.
        const QColor unknown;
        const std::tuple<Palette::Role, const char*, const char*> table[] = {
            {Palette::Role::Paper, "#FCFBF7", "#20231F"},     {Palette::Role::Sidebar, "#EEEFE7", "#191D19"},
            {Palette::Role::Index, "#F6F6F0", "#1C201C"},     {Palette::Role::Ink, "#27332C", "#E5E9DF"},
            {Palette::Role::Secondary, "#596456", "#A2AC9F"}, {Palette::Role::Accent, "#3E624C", "#A6C4A2"},
            {Palette::Role::OnAccent, "#FFFFFF", "#18271C"},  {Palette::Role::Selection, "#E5EBDF", "#303F31"},
            {Palette::Role::Rule, "#DDDFD4", "#3B4339"},      {Palette::Role::Note, "#F0F0E7", "#2B3128"},
            {Palette::Role::Rust, "#9B553B", "#E8AF91"},
        };
        // Catches a role added to the palette without a row here; only the counts are compared,
        // not which roles are listed.
        QCOMPARE(std::size(table), static_cast<std::size_t>(Palette::roles().size()));
        for (const auto& [role, light, dark] : table) {
            const QByteArray name = Palette::name(role).toUtf8();
            QTest::newRow((name + " light").constData()) << role << lightWindow << QString::fromLatin1(light);
            QTest::newRow((name + " dark").constData()) << role << darkWindow << QString::fromLatin1(dark);
            QTest::newRow((name + " unknown").constData()) << role << unknown << QString::fromLatin1(light);
        }
    }

    void colours()
    {
        QFETCH(Palette::Role, role);
        QFETCH(QColor, window);
        QFETCH(QString, expected);
        // QColor::name() gives lowercase "#rrggbb", so it is upper-cased to match the table.
        QCOMPARE(Palette::color(role, Appearance::fromWindowColor(window)).name().toUpper(), expected);
    }

    // The two middle rows pin the boundary: grey 127 must read as dark and grey 128 as light.
    void appearanceFollowsTheApplicationPalette_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark window") << QColor(0x2A, 0x2A, 0x2A) << true;
        QTest::newRow("lightness 127") << QColor(127, 127, 127) << true;
        QTest::newRow("lightness 128") << QColor(128, 128, 128) << false;
        QTest::newRow("light window") << QColor(0xEF, 0xEF, 0xEF) << false;
    }

    // What the platform theme puts into the application palette decides; a change is noticed at once.
    void appearanceFollowsTheApplicationPalette()
    {
        QFETCH(QColor, window);
        QFETCH(bool, dark);
        // The test environment's own palette must read as light, since after restoring it the test
        // expects light again.
        const QPalette original = QApplication::palette();
        QPalette system = original;
        system.setColor(QPalette::Window, window);
        QApplication::setPalette(system);
        QCOMPARE(Appearance::isDark(), dark);
        // Palette::paper() takes no mode, so it must follow whatever the application palette
        // implies right now.
        QCOMPARE(Palette::paper(), Palette::color(Palette::Role::Paper, dark ? Appearance::Mode::Dark : Appearance::Mode::Light));
        QApplication::setPalette(original);
        QVERIFY(!Appearance::isDark());
    }

    // A shown widget takes the other values on the flip, both the style-drawn (bound palette roles)
    // and the self-painted ones.
    void aFlipRecoloursShownWidgets()
    {
        ViewFixture fixture;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* label = PlainText::label(QStringLiteral("岚页"), Fonts::system(13), Palette::Role::Secondary);
        auto* placeholder = new PanePlaceholder(Palette::Role::Sidebar);
        layout->addWidget(label);
        layout->addWidget(placeholder);
        QVERIFY(ViewFixture::show(window, {200, 200}));
        // The spy starts after the window is shown, so only the flip below is counted.
        QSignalSpy changed(&Appearance::instance(), &Appearance::changed);

        // Before the flip these are the light Secondary and Sidebar values from the colour table.
        QCOMPARE(label->palette().color(QPalette::WindowText).name().toUpper(), QStringLiteral("#596456"));
        QCOMPARE(pixel(*placeholder, {5, 5}).name().toUpper(), QStringLiteral("#EEEFE7"));
        Appearance::setOverride(Appearance::Mode::Dark);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(label->palette().color(QPalette::WindowText).name().toUpper(), QStringLiteral("#A2AC9F"));
        // The window was given no role, yet its Window colour must become dark Paper: the flip
        // reaches widgets that were not bound to a role.
        QCOMPARE(window.palette().color(QPalette::Window).name().toUpper(), QStringLiteral("#20231F"));
        // The placeholder paints itself, so its colour is checked in the rendered pixels rather
        // than in its palette.
        QCOMPARE(pixel(*placeholder, {5, 5}).name().toUpper(), QStringLiteral("#191D19"));
        // Setting the override already in force must not emit again; the count stays 1.
        Appearance::setOverride(Appearance::Mode::Dark);
        QCOMPARE(changed.size(), 1);
    }

    // The serif fonts come in the sizes asked, in a family that has Chinese glyphs: without one the
    // titles would draw as boxes and nothing else would say so.
    void titleFonts_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<int>("pixels");
        QTest::newRow("title") << Palette::title() << 36;
        QTest::newRow("heading") << Palette::heading() << 25;
    }

    void titleFonts()
    {
        QFETCH(QFont, font);
        QFETCH(int, pixels);
        // QFontInfo reports the font that was actually resolved, so this catches a fallback to
        // another size.
        QCOMPARE(QFontInfo(font).pixelSize(), pixels);
        const QString family = QFontInfo(font).family();
        QVERIFY2(family == QStringLiteral("Songti SC") || family.startsWith(QStringLiteral("Noto Serif CJK")),
                 qPrintable(family));
        // The same code point must have a glyph in the resolved serif font and in the 13-point
        // system font.
        QVERIFY(QFontMetrics(font).inFont(QChar(0x5C9A)));
        QVERIFY(QFontMetrics(Fonts::system(13)).inFont(QChar(0x5C9A)));
    }

    void quietIconButtonClicksAnywhereInItsSquare()
    {
        ViewFixture fixture;
        QWidget window;
        auto* button = new QuietIconButton(QStringLiteral("terminal"), QStringLiteral("Agent 连接"), false, &window);
        button->move(10, 10);
        QVERIFY(ViewFixture::show(window, {60, 60}));
        QSignalSpy clicked(button, &QAbstractButton::clicked);

        // The button keeps a fixed 30×30 square; (0,0) and (29,29) are its opposite corners, and
        // both must count as clicks.
        QCOMPARE(button->size(), QSize(30, 30));
        QCOMPARE(button->accessibleName(), QStringLiteral("Agent 连接"));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(0, 0));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(29, 29));
        QCOMPARE(clicked.size(), 2);
        // A disabled button must not emit clicked, so the count stays at 2.
        button->setEnabled(false);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(15, 15));
        QCOMPARE(clicked.size(), 2);
    }

    // `active` draws the symbol in accent instead of secondary and changes nothing else.
    void quietIconButtonActiveChangesOnlyTheColour()
    {
        ViewFixture fixture;
        QWidget window;
        auto* button = new QuietIconButton(QStringLiteral("bookmark.fill"), QStringLiteral("取消收藏"), false, &window);
        QVERIFY(ViewFixture::show(window, {30, 30}));
        // Recorded before the state change so it can be compared afterwards.
        const QString tooltip = ViewTestSupport::toolTipShown(button);
        // Anti-aliased edges add blended colours, so the test only checks whether secondary and
        // accent are present, not the full colour set.
        const QSet<QRgb> inactive = paintedColours(*button, Palette::paper());
        QVERIFY(inactive.contains(Palette::secondary().rgb()));
        QVERIFY(!inactive.contains(Palette::accent().rgb()));

        button->setActive(true);
        const QSet<QRgb> active = paintedColours(*button, Palette::paper());
        QVERIFY(active.contains(Palette::accent().rgb()));
        QVERIFY(!active.contains(Palette::secondary().rgb()));
        QCOMPARE(button->size(), QSize(30, 30));
        // Both the current size and the size hint must stay 30×30 after the state change.
        QCOMPARE(button->sizeHint(), QSize(30, 30));
        QCOMPARE(ViewTestSupport::toolTipShown(button), tooltip);
    }

    void mossButtonFace_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<double>("opacity");
        // Disabled takes precedence over pressed: both disabled rows expect 0.4.
        QTest::newRow("enabled") << true << false << 1.0;
        QTest::newRow("pressed") << true << true << 0.8;
        QTest::newRow("disabled") << false << false << 0.4;
        QTest::newRow("disabled and pressed") << false << true << 0.4;
    }

    // The face is accent over whatever lies beneath, at the state's strength, in both appearances.
    void mossButtonFace()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, pressed);
        QFETCH(double, opacity);
        ViewFixture fixture;
        QWidget window;
        auto* button = new MossButton(QStringLiteral("收录第一个概念"), &window);
        button->move(10, 10);
        QVERIFY(ViewFixture::show(window, {260, 80}));
        // Height is the font's line height plus 20 and width the text advance plus 34; an advance
        // of 112 with a height of 17 gives 146×37.
        QCOMPARE(button->height(), QFontMetrics(button->font()).height() + 20);
        QCOMPARE(button->width(), QFontMetrics(button->font()).horizontalAdvance(button->text()) + 34);
        button->setEnabled(enabled);
        // setDown draws the pressed state without a mouse press, so nothing is clicked.
        button->setDown(pressed);
        // A point 6 px in from the left edge, halfway down, in window coordinates: the window is
        // grabbed, not the button, so whatever lies beneath the face is part of the pixel.
        const QPoint inside = button->geometry().topLeft() + QPoint(6, button->height() / 2);
        for (Appearance::Mode mode : {Appearance::Mode::Light, Appearance::Mode::Dark}) {
            Appearance::setOverride(mode);
            // With the light table values, disabled gives a red channel of 62 * 0.4 + 252 * 0.6 =
            // 176 (accent over paper).
            const QColor expected = blend(Palette::accent(), Palette::paper(), opacity);
            const QColor actual = pixel(window, inside);
            // The tolerance of 2 per channel absorbs rounding differences between this blend and
            // the painted one.
            QVERIFY2(near(actual, expected), qPrintable(actual.name() + QStringLiteral(" != ") + expected.name()));
        }
    }

    // Nothing is asserted beyond showing the window; the screenshot collects every button state,
    // the title fonts, both disclosure states and all symbols for inspection.
    void gallery()
    {
        ViewFixture fixture;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->setSpacing(14);

        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(12);
        buttons->addWidget(new MossButton(QStringLiteral("收录第一个概念")));
        auto* withSymbol = new MossButton(QStringLiteral("看看解释"));
        withSymbol->setSymbol(QStringLiteral("eye"));
        // Adds the same 34 of padding that mossButtonFace measures on top of the text.
        withSymbol->setMinimumWidth(115 + 34);
        buttons->addWidget(withSymbol);
        auto* disabled = new MossButton(QStringLiteral("保存词条"));
        disabled->setEnabled(false);
        buttons->addWidget(disabled);
        buttons->addWidget(new QuietIconButton(QStringLiteral("bookmark"), QStringLiteral("收藏词条")));
        buttons->addWidget(new QuietIconButton(QStringLiteral("bookmark.fill"), QStringLiteral("取消收藏"), true));
        auto* quietDisabled = new QuietIconButton(QStringLiteral("chevron.up"), QStringLiteral("上一条"));
        quietDisabled->setEnabled(false);
        buttons->addWidget(quietDisabled);
        buttons->addStretch();
        layout->addLayout(buttons);

        layout->addWidget(new SectionTitle(QStringLiteral("打个比方"), QStringLiteral("quote.bubble")));
        auto* title = PlainText::label(QStringLiteral("岚页 概念词典"), Palette::title(), Palette::Role::Ink);
        layout->addWidget(title);
        layout->addWidget(PlainText::label(QStringLiteral("温故知新 heading"), Palette::heading(), Palette::Role::Ink));
        // One collapsed and one expanded disclosure, each with the same content label.
        for (bool expanded : {false, true}) {
            auto* disclosure = new ClickableDisclosure;
            disclosure->setLabel(PlainText::label(expanded ? QStringLiteral("来自哪里（展开）") : QStringLiteral("再深一层（收起）"),
                                                  Fonts::system(13, QFont::Medium), Palette::Role::Ink));
            disclosure->setContent(PlainText::label(QStringLiteral("展开后的内容。"), Fonts::system(13), Palette::Role::Secondary));
            disclosure->setExpanded(expanded);
            layout->addWidget(disclosure);
        }

        auto* symbols = new QGridLayout;
        symbols->setHorizontalSpacing(10);
        symbols->setVerticalSpacing(4);
        const QStringList names = Symbols::names();
        for (qsizetype i = 0; i < names.size(); ++i) {
            auto* cell = new QHBoxLayout;
            cell->setSpacing(6);
            cell->addWidget(new SymbolView(names[i], 18, Palette::Role::Ink));
            cell->addWidget(PlainText::label(names[i], Fonts::system(10), Palette::Role::Secondary));
            cell->addStretch();
            // Lays the symbols out three to a row: index 7 goes to row 2, column 1.
            symbols->addLayout(cell, static_cast<int>(i / 3), static_cast<int>(i % 3));
        }
        layout->addLayout(symbols);
        layout->addStretch();
        QVERIFY(ViewFixture::show(window, {860, 860}));
        // saveShot writes a light and a dark image, as tst_view_support checks.
        ViewTestSupport::saveShot(window, QStringLiteral("theme-gallery"));
    }
};

QTEST_MAIN(ThemeTest)
#include "tst_theme.moc"
