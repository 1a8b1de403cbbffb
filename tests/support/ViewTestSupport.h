#pragma once

#include "AppTestSupport.h"
#include "ui/theme/Appearance.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QWidget;

namespace ViewTestSupport {

// A view test's world: a model on a temporary library (AppTestSupport::ModelFixture), test-mode
// standard paths, the Chinese locale, and the light appearance; the appearance override is lifted again
// at the end.
class ViewFixture : public AppTestSupport::ModelFixture {
public:
    explicit ViewFixture(bool seed = false);
    ~ViewFixture();

    // Shows `view` as a window of `size` in the window colours, and waits until it is on screen.
    // Returns false when it never was.
    static bool show(QWidget& view, QSize size);
};

// Moves the pointer over `widget` to `at` (a mouse move without buttons), as a real pointer would.
void movePointer(QWidget* widget, QPoint at);

// The tooltip that shows when the pointer rests on `widget` at `at` (its centre by default), as
// `QToolTip` shows it (rich text or plain); empty when none shows. Hides it again.
QString toolTipShown(QWidget* widget, std::optional<QPoint> at = std::nullopt);

// Writes `widget` as it looks in the light and in the dark appearance to <name>.png and <name>-dark.png
// in `shotsFolder()`. Never fails a test: a shot that cannot be written only
// warns.
void saveShot(QWidget& widget, const QString& name);
// The same for a window with other windows over it (its sheets, an alert): each of `above` that is
// shown is drawn centred over `window`, in the order given.
void saveShot(QWidget& window, const QString& name, const QList<QWidget*>& above);

// The folder the shots go to: $VARNOLY_SHOTS_DIR when set and not empty, else <build>/shots.
QString shotsFolder();

// Read-only texts under `root` that are shown whole (a text edit that never scrolls itself) whose
// document is not laid out at the widget's width, or whose height does not fit the laid-out text: one
// line per such text, empty when every shown text fits. Reads the layouts as they are; never asks a
// widget to measure itself.
QStringList misfitTexts(QWidget* root);
// The rows of a fit test: a first width and the width it is resized to ("width", "resized").
void addResizeRows();

// While it lives, receives the addresses of `schemes` that the application hands the desktop to open
// (QDesktopServices), in `urls`, in place of the desktop.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    explicit OpenedUrls(const QStringList& schemes);
    ~OpenedUrls() override;

    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }

private:
    QStringList m_schemes;
};

}
