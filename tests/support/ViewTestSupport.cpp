/*
 * Sets up view tests and checks them without ever failing a test itself. `ViewFixture` adds the
 * Chinese locale and a forced light appearance on top of the model fixture, and `show` puts a
 * window on screen. The pointer and tooltip helpers send synthetic events straight to a widget.
 * `saveShot` grabs a widget once under the light override and once under the dark, then restores
 * whatever override was set before. `OpenedUrls` catches desktop URL requests for its schemes
 * while it exists.
 */
#include "ViewTestSupport.h"

#include "ui/theme/ThemeColors.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>
#include <QWidget>

#include <cmath>

namespace ViewTestSupport {

ViewFixture::ViewFixture(bool seed) : ModelFixture(seed)
{
    TestSupport::isolate();
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    Appearance::setOverride(Appearance::Mode::Light);
}

ViewFixture::~ViewFixture()
{
    // Clears the light override set in the constructor, so the forced appearance ends with the
    // fixture.
    Appearance::setOverride(std::nullopt);
}

bool ViewFixture::show(QWidget& view, QSize size)
{
    // Child widgets, and windows that already fill their own background, are left as they are.
    if (view.isWindow() && !view.autoFillBackground())
        ThemeColors::applyWindowColors(&view);
    view.resize(size);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

void movePointer(QWidget* widget, QPoint at)
{
    // Both the local and the global position are given, so a handler reading either one sees the
    // same point.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

QString toolTipShown(QWidget* widget, std::optional<QPoint> at)
{
    // A tip that is still fading out would be taken for the new one.
    QToolTip::hideText();
    // Waiting for the old tip to go first means `QToolTip::text()` below can only return the tip
    // raised by this help event.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(the tooltip shown before never went)");
    const QPoint point = at.value_or(widget->rect().center());
    QHelpEvent help(QEvent::ToolTip, point, widget->mapToGlobal(point));
    QCoreApplication::sendEvent(widget, &help);
    const QString shown = QToolTip::text();
    QToolTip::hideText();
    return shown;
}

QString shotsFolder()
{
    // A second build's tests would otherwise write over the shots of the build they were compiled in.
    const QString chosen = qEnvironmentVariable("VARNOLY_SHOTS_DIR");
    return chosen.isEmpty() ? QStringLiteral(VARNOLY_BUILD_SHOTS_DIR) : chosen;
}

QStringList misfitTexts(QWidget* root)
{
    QStringList misfits;
    for (QTextEdit* text : root->findChildren<QTextEdit*>()) {
        // Only shown, read-only texts that never scroll are expected to fit their content; every
        // other text edit is skipped.
        if (!text->isVisible() || !text->isReadOnly() || text->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            continue;
        const QTextDocument* document = text->document();
        const int width = text->viewport()->width();
        // The spacing after the last line is blank: a text may leave it out of its height.
        const qreal trailing = document->lastBlock().blockFormat().lineHeight();
        const qreal laidOut = document->size().height();
        const QString name = text->toPlainText().left(12);
        // Height is checked only once the width matches. For example, laidOut 40.3 and trailing 4
        // need 36.3: a viewport of 36 passes, since 36.3 ≤ 36.5. A widget 43 high fails as too
        // tall, since 43 > ceil(40.3) + 1 = 42.
        if (!qFuzzyCompare(document->textWidth(), qreal(width)))
            misfits.append(QStringLiteral("\"%1\": laid out at %2 in a text %3 wide")
                               .arg(name).arg(document->textWidth()).arg(width));
        else if (laidOut - trailing > text->viewport()->height() + 0.5 || text->height() > std::ceil(laidOut) + 1)
            misfits.append(QStringLiteral("\"%1\": %2 high needing %3 at %4")
                               .arg(name).arg(text->height()).arg(laidOut).arg(width));
    }
    return misfits;
}

namespace {

void writeShot(QWidget& widget, const QList<QWidget*>& above, const QString& path)
{
    // Let layouts and repaints that the appearance change asked for run first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    QPixmap image = widget.grab();
    if (!image.isNull() && !above.isEmpty()) {
        QPainter painter(&image);
        for (QWidget* window : above) {
            if (!window || !window->isVisible())
                continue;
            const QPixmap grabbed = window->grab();
            QRect place(QPoint(0, 0), window->size());
            // Each overlay is centred on the widget whatever its real position, and gets a
            // translucent one-pixel dark frame beneath it.
            place.moveCenter(widget.rect().center());
            painter.fillRect(place.adjusted(-1, -1, 1, 1), QColor(0, 0, 0, 60));
            painter.drawPixmap(place.topLeft(), grabbed);
        }
    }
    // A null grab or a failed save only warns.
    if (image.isNull() || !image.save(path))
        qWarning("could not write the screenshot %s", qUtf8Printable(path));
}

}

void saveShot(QWidget& widget, const QString& name)
{
    saveShot(widget, name, {});
}

void saveShot(QWidget& widget, const QString& name, const QList<QWidget*>& above)
{
    // When the folder cannot be made, both shots are skipped.
    if (!QDir().mkpath(shotsFolder())) {
        qWarning("could not make the screenshot folder %s", qUtf8Printable(shotsFolder()));
        return;
    }
    // The override in force before is kept here so it can be restored after the dark shot.
    const std::optional<Appearance::Mode> before = Appearance::override();
    const QString base = QDir(shotsFolder()).filePath(name);
    Appearance::setOverride(Appearance::Mode::Light);
    writeShot(widget, above, base + QStringLiteral(".png"));
    Appearance::setOverride(Appearance::Mode::Dark);
    writeShot(widget, above, base + QStringLiteral("-dark.png"));
    Appearance::setOverride(before);
}

OpenedUrls::OpenedUrls(const QStringList& schemes) : m_schemes(schemes)
{
    // QDesktopServices calls the slot named "open" for each URL with one of these schemes.
    for (const QString& scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

OpenedUrls::~OpenedUrls()
{
    // Unregisters each scheme so no handler points at this object after it is destroyed.
    for (const QString& scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void addResizeRows()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("resized");
    // The rows cover both widening and narrowing a view after it is first laid out.
    QTest::newRow("800, then 1300") << 800 << 1300;
    QTest::newRow("1000, then 700") << 1000 << 700;
    QTest::newRow("1300, then 800") << 1300 << 800;
}

}
