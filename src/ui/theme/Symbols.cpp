/*
 * Turns symbol names into tinted pixmaps, painted rectangles and icons drawn from SVG resources.
 * The files table maps a name to a resource path. svgData loads and caches the file's text and
 * rewrites its stroke width for the weight and size. render draws the symbol in black and
 * recolours its pixels. pixmap caches each result in QPixmapCache under a key of name, box, ratio,
 * weight and colour. paint and the icon engine both go through pixmap, and the engine reads the
 * palette colour again at each request, so icons follow the appearance. Unknown names draw a
 * crossed box and warn once per name.
 */
#include "ui/theme/Symbols.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QSvgRenderer>

#include <cmath>
#include <utility>

// Kept outside any namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initSymbolResources()
{
    Q_INIT_RESOURCE(symbols);
}

namespace {

Q_LOGGING_CATEGORY(symbolsLog, "varnoly.symbols")

// The design's symbol names and the resource file that draws each.
const QHash<QString, QString>& files()
{
    // The table is built on the first lookup, which also registers the symbol resources. Every
    // path that reads a file goes through files(), so the resources are loaded by then.
    static const QHash<QString, QString> table = [] {
        initSymbolResources();
        const std::pair<const char16_t*, const char16_t*> rows[] = {
            {u"arrow.left", u"arrow-left"},
            {u"arrow.right", u"arrow-right"},
            {u"arrow.up.arrow.down", u"arrow-up-down"},
            {u"arrow.up.right", u"arrow-up-right"},
            {u"book", u"book-open"},
            {u"book.closed", u"book"},
            {u"bookmark", u"bookmark"},
            {u"bookmark.fill", u"bookmark-fill"},
            {u"books.vertical", u"library-big"},
            {u"checkmark", u"check"},
            {u"checkmark.circle", u"circle-check"},
            {u"chevron.down", u"chevron-down"},
            {u"chevron.right", u"chevron-right"},
            {u"chevron.up", u"chevron-up"},
            {u"clock", u"clock"},
            {u"clock.arrow.circlepath", u"history"},
            {u"doc.badge.plus", u"file-plus"},
            {u"doc.on.doc", u"copy"},
            {u"doc.text", u"file-text"},
            {u"ellipsis", u"ellipsis"},
            {u"externaldrive", u"hard-drive"},
            {u"eye", u"eye"},
            {u"leaf", u"leaf"},
            {u"line.3.horizontal.decrease", u"list-filter"},
            {u"link", u"link"},
            {u"magnifyingglass", u"search"},
            {u"pencil.line", u"pencil-line"},
            {u"plus", u"plus"},
            {u"plus.circle", u"circle-plus"},
            {u"point.3.connected.trianglepath.dotted", u"waypoints"},
            {u"quote.bubble", u"message-square-quote"},
            {u"scope", u"crosshair"},
            {u"sidebar.left", u"panel-left"},
            {u"square.and.pencil", u"square-pen"},
            {u"square.grid.2x2", u"layout-grid"},
            {u"square.stack.3d.up", u"layers"},
            {u"terminal", u"square-terminal"},
            {u"text.book.closed", u"book-text"},
            {u"trash", u"trash-2"},
            {u"xmark", u"x"},
            {u"xmark.circle.fill", u"circle-x-fill"},
        };
        QHash<QString, QString> map;
        // Each design name becomes a resource path; for example "trash" maps to
        // ":/symbols/trash-2.svg".
        for (const auto& [name, file] : rows)
            map.insert(QString::fromUtf16(name), QStringLiteral(":/symbols/") + QString::fromUtf16(file) + QStringLiteral(".svg"));
        return map;
    }();
    return table;
}

// The stroke width in the symbols' 24-unit grid. From regular weight on, a stroke is at least 1.5
// device pixels wide, so that small symbols do not fade into a blur.
double strokeWidth(Symbols::Weight weight, int pixels)
{
    // Example: Regular at 12 pixels gives max(2, 1.5 × 24 / 12 = 3) = 3 units, which is 1.5 device
    // pixels at half a pixel per unit. At 24 pixels the weight's own width of 2 wins. UltraLight
    // and Light return before this floor applies.
    double width = 2;
    switch (weight) {
    case Symbols::Weight::UltraLight:
        return 1;
    case Symbols::Weight::Light:
        return 1.5;
    case Symbols::Weight::Regular:
        width = 2;
        break;
    case Symbols::Weight::Medium:
        width = 2.25;
        break;
    case Symbols::Weight::Semibold:
        width = 2.5;
        break;
    case Symbols::Weight::Bold:
        width = 2.75;
        break;
    }
    // max(1, pixels) keeps a size of zero or less from dividing by zero.
    return std::max(width, 1.5 * 24.0 / std::max(1, pixels));
}

// The SVG text of a symbol at a weight and size; empty when the name is unknown or the file cannot be
// read.
QByteArray svgData(const QString& name, Symbols::Weight weight, int pixels)
{
    // Raw file text, read once per path. A failed read is cached as empty, so later calls return
    // empty without trying again.
    static QHash<QString, QByteArray> sources;
    const QString file = files().value(name);
    if (file.isEmpty())
        return {};
    auto found = sources.find(file);
    if (found == sources.end()) {
        QFile source(file);
        found = sources.insert(file, source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray());
    }
    QByteArray data = *found;
    // Only attributes written exactly as stroke-width="2" are rewritten, with three decimals, such
    // as "3.000".
    data.replace("stroke-width=\"2\"", "stroke-width=\"" + QByteArray::number(strokeWidth(weight, pixels), 'f', 3) + '"');
    return data;
}

void drawPlaceholder(QPainter& painter, int size)
{
    QPen pen(Qt::black);
    // Example: a 24-pixel image gets a 2-pixel pen and a 4-pixel inset, so the crossed box is 16 ×
    // 16.
    pen.setWidthF(std::max(1.0, size / 12.0));
    painter.setPen(pen);
    const qreal inset = size / 6.0;
    const QRectF box(inset, inset, size - 2 * inset, size - 2 * inset);
    painter.drawRect(box);
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
}

// The symbol in black, then every drawn pixel recoloured: the shape's alpha stays, its colour becomes
// `color`.
QImage render(const QString& name, int pixels, const QColor& color, Symbols::Weight weight)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QByteArray data = svgData(name, weight, pixels);
        QSvgRenderer renderer(data);
        // Empty data means an unknown name or an unreadable file, and an invalid renderer means
        // text that did not parse. Both draw the placeholder.
        if (!data.isEmpty() && renderer.isValid()) {
            renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        } else {
            // This set lives as long as the process, so each bad name is logged only the first
            // time.
            static QSet<QString> warned;
            if (!warned.contains(name)) {
                warned.insert(name);
                qCWarning(symbolsLog, "unknown symbol \"%s\": drawing a placeholder", qUtf8Printable(name));
            }
            drawPlaceholder(painter, pixels);
        }
        // SourceIn keeps each pixel's alpha and replaces its colour with an opaque copy of
        // `color`. The colour's own alpha is applied in the next step.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), QColor(color.red(), color.green(), color.blue()));
    }
    // A translucent colour fades the whole image by its alpha; for example, disabled icons are
    // drawn at 0.4.
    if (color.alpha() != 255) {
        QImage faded(image.size(), image.format());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(color.alphaF());
        painter.drawImage(0, 0, image);
        painter.end();
        image = faded;
    }
    return image;
}

class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, Palette::Role role, Symbols::Weight weight)
        : m_name(std::move(name)), m_role(role), m_weight(weight)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        Symbols::paint(*painter, rect, m_name, colorFor(mode), m_weight);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        // Symbols are square, so the shorter side of the requested size becomes the box.
        return Symbols::pixmap(m_name, std::min(size.width(), size.height()), colorFor(mode), m_weight);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // The requested scale becomes the device pixel ratio, so a high-density icon renders at
        // full resolution.
        return Symbols::pixmap(m_name, std::min(size.width(), size.height()), colorFor(mode), m_weight, scale);
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(m_name, m_role, m_weight); }
    QString key() const override { return QStringLiteral("VarnolySymbol"); }
    QString iconName() override { return m_name; }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        // The colour is read at each request from the current appearance. Disabled icons keep the
        // role's hue at 40% opacity.
        QColor color = Palette::color(m_role);
        if (mode == QIcon::Disabled)
            color.setAlphaF(0.4);
        return color;
    }

    QString m_name;
    Palette::Role m_role;
    Symbols::Weight m_weight;
};

}

namespace Symbols {

const QStringList& names()
{
    static const QStringList all = [] {
        QStringList list = files().keys();
        // Sorted by name, not in the table's order.
        list.sort();
        return list;
    }();
    return all;
}

bool contains(const QString& name)
{
    return files().contains(name);
}

int boxForFont(qreal fontPixelSize)
{
    // Examples: 10 gives 12, 14 gives 17 (16.8 rounded), and 23 gives 28 (27.6 rounded).
    return static_cast<int>(std::lround(fontPixelSize * 1.2));
}

QPixmap pixmap(const QString& name, int box, const QColor& color, Weight weight, qreal devicePixelRatio)
{
    if (box <= 0)
        return {};
    // Device pixels round up: box 17 at ratio 1.5 renders 26 pixels (25.5 rounded up), drawn at
    // about 17 logical pixels once the ratio is set.
    const int pixels = static_cast<int>(std::ceil(box * devicePixelRatio));
    const QString key = QStringLiteral("varnoly-symbol:%1:%2:%3:%4:%5")
                              .arg(name)
                              .arg(box)
                              .arg(devicePixelRatio)
                              .arg(static_cast<int>(weight))
                              .arg(color.rgba(), 8, 16, QChar(u'0'));
    QPixmap cached;
    // The cache may evict entries; a missing entry is simply rendered and inserted again.
    if (QPixmapCache::find(key, &cached))
        return cached;
    QPixmap result = QPixmap::fromImage(render(name, pixels, color, weight));
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color, Weight weight)
{
    // The box is the floor of the rect's shorter side, so a rect under one pixel wide or high
    // draws nothing.
    const int box = static_cast<int>(std::floor(std::min(rect.width(), rect.height())));
    if (box <= 0)
        return;
    // A painter with no device falls back to ratio 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap image = pixmap(name, box, color, weight, ratio);
    const QPointF topLeft(rect.x() + (rect.width() - box) / 2.0, rect.y() + (rect.height() - box) / 2.0);
    // Rounding the centred top-left corner keeps the pixmap on whole logical pixels.
    painter.drawPixmap(QPointF(std::round(topLeft.x()), std::round(topLeft.y())), image);
}

QIcon icon(const QString& name, Palette::Role role, Weight weight)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new SymbolIconEngine(name, role, weight));
}

}
