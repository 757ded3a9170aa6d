/*
 * Turns an icon name or code point into a tinted icon, a pixmap or a resource path by way of
 * kTable. Code points are first translated to names, and a name without a row ends in a null or
 * empty result. QIcon and pixmap requests both draw through renderTinted, which uses the SVG only
 * as a shape and fills it with one colour. Its results sit in QPixmapCache, which may drop them,
 * while Icons::pixmap also holds its own in a table that lives as long as the program.
 */
#include "common_widgets/icons.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include "common_widgets/theme.h"

namespace kalvo {

namespace {

// Rows may share a file, as "close" and "dismiss" do, and may share a code point, as "users" and
// "newPatientsChart" do. Look-ups take the first match, so the order of rows matters for a shared
// code point.
struct IconEntry {
    const char* name;
    char16_t codePoint;  // 0 when the icon font has no fixed code point for it here
    const char* file;
};

// Names used in code, the icon-font code points the screens are described
// with, and the shipped file (see assets/LICENSES.md).
constexpr IconEntry kTable[] = {
    {"home", 0xE80F, "home"},
    {"doctors", 0xEAD4, "doctor"},
    {"patients", 0xE54E, "people"},
    {"calendar", 0xE787, "calendar"},
    {"labworks", 0xE99C, "flask"},
    {"expenses", 0xE496, "money"},
    {"statistics", 0xE999, "chart"},
    {"settings", 0xE713, "settings"},
    {"lock", 0xE72E, "lock"},
    {"contact", 0xE77B, "contact"},
    {"add", 0xE710, "add"},
    {"edit", 0xE70F, "edit"},
    {"archive", 0xE7B8, "archive"},
    {"restore", 0xE777, "restore"},
    {"delete", 0xE74D, "delete"},
    {"save", 0xE74E, "save"},
    {"dismiss", 0xE711, "dismiss"},
    {"close", 0xE8BB, "dismiss"},
    {"chevronUp", 0xE70E, "chevron_up"},
    {"chevronDown", 0xE70D, "chevron_down"},
    {"chevronLeft", 0xE76B, "chevron_left"},
    {"chevronRight", 0xE76C, "chevron_right"},
    {"caretSolidDown", 0xEECD, "chevron_down"},
    {"caretSolidUp", 0xEECC, "chevron_up"},
    {"back", 0xE72B, "back"},
    {"forward", 0xE72A, "forward"},
    {"phone", 0xE717, "phone"},
    {"mail", 0xE715, "mail"},
    {"signOut", 0xF3B1, "sign_out"},
    {"switcher", 0xE8F4, "switcher"},
    {"error", 0xE783, "error"},
    {"warning", 0xE7BA, "warning"},
    {"info", 0xE946, "info"},
    {"success", 0xE930, "success"},
    {"check", 0xE73E, "check"},
    {"refresh", 0xE72C, "refresh"},
    {"search", 0xE721, "search"},
    {"more", 0xE712, "more"},
    {"menu", 0xE700, "menu"},
    {"sortUp", 0, "sort_up"},
    {"sortDown", 0, "sort_down"},
    {"play", 0xE768, "play"},
    {"brokenImage", 0, "broken_image"},
    {"view", 0xE890, "eye"},
    {"hide", 0xED1A, "eye_off"},
    {"print", 0xE749, "print"},
    {"camera", 0xE722, "camera"},
    {"link", 0xE71B, "link"},
    {"upload", 0xE898, "upload"},
    {"image", 0xEB9F, "image"},
    {"move", 0xE7C2, "move"},
    // The settings screen and its cards.
    {"currency", 0xEAE4, "money"},
    {"prescriptionFooter", 0xF82E, "print"},
    {"language", 0xF2B7, "language"},
    {"startingDay", 0xE46B, "calendar"},
    {"dateFormat", 0xF558, "calendar"},
    {"doctorsSeeOnlyOwn", 0xE71C, "doctor"},
    {"cacheReset", 0xEC8C, "clear"},
    {"profile", 0xF767, "contact"},
    {"users", 0xE716, "users"},
    {"newUser", 0xE8FA, "person_add"},
    {"password", 0xF6AA, "password"},
    {"resetUserPassword", 0xE423, "password"},
    {"admin", 0xF25C, "shield"},
    {"backups", 0xE81C, "history"},
    {"openFolder", 0xED25, "folder_open"},
    {"tooth", 0, "tooth"},
    {"toothFilling", 0, "tooth_filling"},
    {"toothExtraction", 0, "tooth_extraction"},
    {"toothRootCanal", 0, "tooth_root_canal"},
    {"toothCrown", 0, "tooth_crown"},
    {"clock", 0, "clock"},
    {"list", 0, "list"},
    {"timeline", 0, "timeline"},
    // The statistics screen and the dashboard.
    {"rangeArrow", 0xE8F5, "chevron_right"},
    {"days", 0xE8BF, "calendar"},
    {"weeks", 0xE8C0, "calendar"},
    {"quarters", 0xEE9A, "calendar"},
    {"years", 0xE371, "calendar"},
    {"pickRange", 0xEF6D, "calendar"},
    {"appointmentsChart", 0xEC92, "chart"},
    {"paymentsChart", 0xEAF5, "money"},
    {"newPatientsChart", 0xE716, "people"},
    {"doneMissedChart", 0xE9D5, "check"},
    {"timeOfDay", 0xE917, "refresh"},
    {"gender", 0xE5EF, "people"},
    {"appointmentsToday", 0xE8D1, "calendar"},
    {"paymentsToday", 0xEAFD, "money"},
};

// Compares exactly, including case. The pointer refers to the static table, so it stays valid and
// must not be deleted.
const IconEntry* findByName(const QString& name) {
    for (const auto& e : kTable) {
        if (name == QLatin1String(e.name)) return &e;
    }
    return nullptr;
}

// The table holds the bare file name, so "close" becomes ":/assets/icons/dismiss.svg".
QString resourcePath(const IconEntry& e) {
    return QStringLiteral(":/assets/icons/") + QLatin1String(e.file) + QStringLiteral(".svg");
}

// Each size and colour of an icon is drawn once and then kept in the
// application's pixmap cache: reading and drawing the SVG is far dearer than
// the look-up, and rows, cards and buttons draw the same icons again and
// again. An empty size draws nothing.
QPixmap renderTinted(const QString& path, const QSize& size, const QColor& color, qreal dpr) {
    // Converts logical size to device pixels: 16 x 16 at a ratio of 1.5 is drawn as 24 x 24.
    const QSize pixels = (QSizeF(size) * dpr).toSize();
    if (pixels.isEmpty()) return QPixmap();
    // The ratio is needed beside the pixel size: 16 at ratio 2 and 32 at ratio 1 are both 32
    // pixels wide, yet the pixmaps report different logical sizes. The colour goes in with its
    // alpha, which keeps the disabled look apart from the normal one.
    const QString key = QStringLiteral("kalvo-icon:%1:%2x%3:%4:%5")
                            .arg(path)
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(color.rgba(), 0, 16)
                            .arg(dpr);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the tint below relies on the alpha being zero
    // wherever the SVG draws nothing.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    {
        // The inner block ends the painter before the image is converted.
        QPainter p(&image);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(image.size())));
        // SourceIn keeps the fill only where the SVG has drawn, scaled by the alpha there. The
        // file's own colours are lost, while its soft edges remain.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // Makes the 24 pixels of the example count as 16 logical ones. It is set before the insert so
    // that cached copies carry it too.
    pixmap.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// Renders the SVG at whatever size Qt asks for, in one colour.
class TintedSvgEngine : public QIconEngine {
public:
    TintedSvgEngine(QString path, QColor color) : _path(std::move(path)), _color(std::move(color)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        if (rect.isEmpty()) return;
        // The ratio comes from the device being painted on, so the same icon is sharp on screens
        // of different density.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, renderTinted(_path, rect.size(), colorFor(mode), dpr));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // Takes the requested size as pixels one to one, hence the ratio of 1.
        return renderTinted(_path, size, colorFor(mode), 1.0);
    }
    QIconEngine* clone() const override { return new TintedSvgEngine(_path, _color); }

private:
    // Only the disabled mode differs: an opaque colour drops to 0.4 alpha, and one already at 0.5
    // drops to 0.2.
    QColor colorFor(QIcon::Mode mode) const {
        if (mode != QIcon::Disabled) return _color;
        QColor c = _color;
        c.setAlphaF(c.alphaF() * 0.4f);
        return c;
    }

    QString _path;
    QColor _color;
};

// The theme is read at the moment of the call. A QIcon keeps the colour it was built with, so a
// theme change shows only in icons made afterwards.
QColor resolved(const QColor& color) { return color.isValid() ? color : Theme::colors().icon; }

}  // namespace

QIcon Icons::icon(const QString& name, const QColor& color) {
    const IconEntry* e = findByName(name);
    if (!e) return QIcon();
    // The QIcon takes ownership of the engine. Nothing is drawn until the icon is painted or asked
    // for a pixmap.
    return QIcon(new TintedSvgEngine(resourcePath(*e), resolved(color)));
}

// A code point without a row yields an empty name, which matches no row, so the result is a null
// icon.
QIcon Icons::icon(char16_t codePoint, const QColor& color) { return icon(nameFor(codePoint), color); }

namespace {

// A rendered icon: its name, side, tint and pixel ratio, hashed field by
// field rather than spelled into one string for every look-up.
struct RenderedKey {
    QString name;
    int size = 0;
    QRgba64 tint;
    qreal ratio = 1;
    // Must compare the same fields as qHash below; a field added to the key belongs in both.
    bool operator==(const RenderedKey& o) const {
        return name == o.name && size == o.size && tint == o.tint && ratio == o.ratio;
    }
};

size_t qHash(const RenderedKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.name, key.size, quint64(key.tint), key.ratio);
}

}  // namespace

QPixmap Icons::pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    const IconEntry* e = findByName(name);
    if (!e) return QPixmap();
    // Lists draw the same few icons in every row and card: each is
    // rendered once per size, colour and pixel ratio.
    static QHash<RenderedKey, QPixmap> rendered;
    // Resolved before the key is built, so a default-coloured icon gets a new entry after a theme
    // change instead of the pixmap in the old colour.
    const QColor tint = resolved(color);
    RenderedKey key{name, size, tint.rgba64(), devicePixelRatio};
    const auto found = rendered.constFind(key);
    if (found != rendered.cend()) return *found;
    QPixmap pixmap = renderTinted(resourcePath(*e), QSize(size, size), tint, devicePixelRatio);
    rendered.insert(std::move(key), pixmap);
    return pixmap;
}

// Returns a table name to pass on to icon() or pixmap(). Any direction other than right-to-left
// counts as left-to-right.
QString Icons::previousChevron(Qt::LayoutDirection direction) {
    return direction == Qt::RightToLeft ? QStringLiteral("chevronRight") : QStringLiteral("chevronLeft");
}

QString Icons::nextChevron(Qt::LayoutDirection direction) {
    return direction == Qt::RightToLeft ? QStringLiteral("chevronLeft") : QStringLiteral("chevronRight");
}

QString Icons::nameFor(char16_t codePoint) {
    // Zero stands for "no code point" in the table; without this check it would match the first
    // such row, "sortUp".
    if (codePoint == 0) return QString();
    for (const auto& e : kTable) {
        // For a shared code point the earlier row wins, so 0xE716 gives "users".
        if (e.codePoint == codePoint) return QLatin1String(e.name);
    }
    return QString();
}

bool Icons::has(const QString& name) { return findByName(name) != nullptr; }

// Answers from the table alone and does not look whether the resource exists.
QString Icons::file(const QString& name) {
    const IconEntry* e = findByName(name);
    return e ? resourcePath(*e) : QString();
}

}  // namespace kalvo
