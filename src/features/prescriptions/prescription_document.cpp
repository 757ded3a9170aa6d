#include "features/prescriptions/prescription_document.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "core/settings/local_settings.h"
#include "features/appointments/appointment.h"
#include "utils/logger.h"

namespace kalvo {

namespace {

// Finer detail than a background needs on paper only makes the file larger.
constexpr double kBackgroundDpi = 300.0;

std::optional<QString> registeredFamily(const QString& resource) {
    const int id = QFontDatabase::addApplicationFont(resource);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        logger(QStringLiteral("Could not load the prescription font ") + resource);
        return std::nullopt;
    }
    return families.first();
}

QFont fontOf(const QString& family, double points, bool bold) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    // The same shapes and advances on paper, in the PDF and in the preview.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Lays `text` out within `width` device units from `topLeft`, wrapping at
// word boundaries, left-aligned with a left-to-right base direction, draws
// it and gives the height it took.
double drawParagraph(QPainter& painter, QString text, const QFont& font, QPointF topLeft, double width) {
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font, painter.device());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1.0));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    layout.draw(&painter, topLeft);
    return height;
}

}  // namespace

std::optional<QString> PrescriptionFonts::family() {
    static const std::optional<QString> loaded = []() -> std::optional<QString> {
        const auto regular = registeredFamily(QStringLiteral(":/assets/fonts/readex.ttf"));
        const auto bold = registeredFamily(QStringLiteral(":/assets/fonts/readex-bold.ttf"));
        if (!regular || !bold) return std::nullopt;
        return regular;
    }();
    return loaded;
}

PrescriptionDocument::PrescriptionDocument(std::vector<PrintedBlock> blocks, QImage background, QString fontFamily)
    : _blocks(std::move(blocks)), _background(std::move(background)), _fontFamily(std::move(fontFamily)) {}

std::optional<PrescriptionDocument> PrescriptionDocument::of(const Appointment& appointment) {
    const LocalSettings& settings = localSettings();
    const PrescriptionBlocks layout = prescription_layout::forPrinting(settings.prescriptionLayoutV2);
    std::vector<PrintedBlock> blocks;
    try {
        blocks = prescription_content::blocksFor(layout, PrescriptionFacts::of(appointment, settings.dateFormat));
    } catch (const PrescriptionLayoutError& error) {
        logger(QStringLiteral("Could not print the prescription: ") + QString::fromStdString(error.what()));
        return std::nullopt;
    }
    const auto family = PrescriptionFonts::family();
    if (!family) return std::nullopt;
    return PrescriptionDocument(std::move(blocks), readBackground(settings.prescriptionBackgroundImage), *family);
}

QImage PrescriptionDocument::readBackground(const QString& path) {
    if (path.isEmpty()) return QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QImage();
    return QImage::fromData(file.readAll());
}

void PrescriptionDocument::paint(QPainter& painter) const {
    const double unitsPerPoint = painter.device()->logicalDpiX() / 72.0;
    painter.save();
    // What reaches past the page is cut off at its edge.
    painter.setClipRect(QRectF(0, 0, kPageWidthPt * unitsPerPoint, kPageHeightPt * unitsPerPoint));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintBackground(painter, unitsPerPoint);
    painter.setPen(Qt::black);
    for (const PrintedBlock& block : _blocks) paintBlock(painter, block, unitsPerPoint);
    painter.restore();
}

void PrescriptionDocument::paintBackground(QPainter& painter, double unitsPerPoint) const {
    if (_background.isNull()) return;
    // Scaled to cover the page and centred: only the part over the page is
    // kept, at no more than the detail paper shows.
    const QSizeF page(kPageWidthPt * unitsPerPoint, kPageHeightPt * unitsPerPoint);
    const double scale = std::max(page.width() / _background.width(), page.height() / _background.height());
    const QSizeF seen(page.width() / scale, page.height() / scale);
    const QRectF source(QPointF((_background.width() - seen.width()) / 2, (_background.height() - seen.height()) / 2),
                        seen);
    const QRect kept = source.toAlignedRect().intersected(_background.rect());
    const QRectF target((kept.x() - source.x()) * scale, (kept.y() - source.y()) * scale, kept.width() * scale,
                        kept.height() * scale);
    QImage image = _background.copy(kept);
    const QSize finest((QSizeF(target.size()) / unitsPerPoint / 72.0 * kBackgroundDpi).toSize());
    if (image.width() > finest.width() || image.height() > finest.height())
        image = image.scaled(finest, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(target, image);
}

void PrescriptionDocument::paintBlock(QPainter& painter, const PrintedBlock& block, double unitsPerPoint) const {
    const QPointF corner = block.cornerPt * unitsPerPoint;
    const double width = block.widthPt * unitsPerPoint;
    const QFont regular = fontOf(_fontFamily, block.fontSize, false);
    const QFont bold = fontOf(_fontFamily, block.fontSize, true);
    switch (block.kind) {
    case PrintedBlock::Kind::line:
        drawParagraph(painter, block.text, regular, corner, width);
        return;
    case PrintedBlock::Kind::signature: {
        const double caption = drawParagraph(painter, prescription_content::kSignatureCaption, bold, corner, width);
        const double gap = prescription_content::kGapUnderCaption * unitsPerPoint;
        drawParagraph(painter, prescription_content::kSignatureLine, regular, corner + QPointF(0, caption + gap),
                      width);
        return;
    }
    case PrintedBlock::Kind::prescriptions: {
        using namespace prescription_content;
        const QFont heading = fontOf(_fontFamily, block.fontSize + kHeadingGrowth, true);
        double y = corner.y() + drawParagraph(painter, kHeading, heading, corner, width);
        y += kGapUnderHeading * unitsPerPoint;
        const QFontMetricsF boldMetrics(bold, painter.device());
        for (qsizetype i = 0; i < block.rows.size(); ++i) {
            const QString number = QString::number(i + 1) + QStringLiteral(". ");
            // The row wraps beside its number, not under it.
            const double indent = boldMetrics.horizontalAdvance(number);
            const double numberHeight = drawParagraph(painter, number, bold, QPointF(corner.x(), y), width);
            const double rowHeight =
                drawParagraph(painter, block.rows[i], regular, QPointF(corner.x() + indent, y), width - indent);
            y += std::max(numberHeight, rowHeight) + kGapUnderRow * unitsPerPoint;
        }
        return;
    }
    }
}

QByteArray PrescriptionDocument::pdf() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A5));
        writer.setPageOrientation(QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setCreator(QStringLiteral("Kalvo"));
        QPainter painter(&writer);
        paint(painter);
    }
    return bytes;
}

}  // namespace kalvo
