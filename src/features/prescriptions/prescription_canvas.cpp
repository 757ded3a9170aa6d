/*
 * Paints the layout sheet and turns mouse actions on it into edits. Painting and hit testing both
 * take a tag's place from tagRect, computed anew from the editing state, so what is seen and what
 * can be hit agree. A press remembers the tag under the pointer, moves shift that block, and the
 * release either ends the drag or selects the block. The blocks and the selection stay in the
 * editing state; the canvas keeps just the background image and the current press.
 */
#include "features/prescriptions/prescription_canvas.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "common_widgets/icons.h"
#include "common_widgets/theme.h"
#include "features/prescriptions/prescription_layout_editing.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

constexpr int kIconSize = 12;
constexpr int kTagPadding = 4;
constexpr int kIconGap = 4;
const QColor kSelectedColor(0xFF0078D4);
const QColor kIdleColor(0xFF707070);

// The same rule as the panel's title, so a block has one name in both places; a type without a
// label key shows as it is.
QString labelOf(const PrescriptionBlock& block) {
    const QString key = prescription_layout::labelKey(block.type());
    return key.isEmpty() ? block.type() : txt(key);
}

// The size is in the sheet's pixels, as everything else on it.
QFont labelFont(const QFont& base, double size, bool bold) {
    QFont font(base);
    font.setPixelSize(int(std::lround(size)));
    font.setBold(bold);
    return font;
}

}  // namespace

PrescriptionCanvas::PrescriptionCanvas(PrescriptionLayoutEditing& editing, QWidget* parent)
    : QWidget(parent), _editing(editing) {
    setObjectName(QStringLiteral("prescriptionCanvas"));
    // Millimetres count from the sheet's left edge in every language.
    setLayoutDirection(Qt::LeftToRight);
    setFixedSize(sizeHint());
    reloadBackground();
}

// 296 + 12 by 420 + 12, so 308 by 432 pixels.
QSize PrescriptionCanvas::sizeHint() const { return QSize(kSheetWidth + 2 * kShadowRoom, kSheetHeight + 2 * kShadowRoom); }

// The old image is dropped first, so an empty path or a failed load leaves a null image and the
// sheet is painted plain white.
void PrescriptionCanvas::reloadBackground() {
    _background = QImage();
    if (!_editing.background().isEmpty()) _background.load(_editing.background());
    update();
}

QRect PrescriptionCanvas::sheetRect() const { return QRect(kShadowRoom, kShadowRoom, kSheetWidth, kSheetHeight); }

double PrescriptionCanvas::labelSize(double fontSize) { return std::clamp(fontSize, 8.0, 14.0); }

// An index out of range or a block switched off gives an empty rectangle, which contains no point
// and which painting skips.
QRect PrescriptionCanvas::tagRect(int index) const {
    const PrescriptionBlocks& blocks = _editing.blocks();
    if (index < 0 || index >= int(blocks.size()) || !blocks[size_t(index)].isEnabled()) return QRect();
    const PrescriptionBlock& block = blocks[size_t(index)];
    const QPointF corner = PrescriptionLayoutEditing::cornerPixels(block);
    // Measured in bold even though just the selected tag is drawn bold, so selecting a block does
    // not change its tag's size or hit area.
    const QFontMetrics metrics(labelFont(font(), labelSize(block.number("fontSize").value_or(12)), true));
    // A label 60 pixels wide gives 8 + 12 + 4 + 60 = 84.
    const int width = kTagPadding * 2 + kIconSize + kIconGap + metrics.horizontalAdvance(labelOf(block));
    const int height = kTagPadding * 2 + std::max(kIconSize, metrics.height());
    return QRect(sheetRect().topLeft() + corner.toPoint(), QSize(width, height));
}

std::optional<int> PrescriptionCanvas::blockAt(QPoint point) const {
    // A later block is drawn over an earlier one.
    for (int i = int(_editing.blocks().size()) - 1; i >= 0; --i)
        if (tagRect(i).contains(point)) return i;
    return std::nullopt;
}

void PrescriptionCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect sheet = sheetRect();

    // A soft shadow: a few widening, fading outlines.
    for (int i = kShadowRoom; i > 0; --i) {
        // The widest outline comes first and is the faintest: alpha 6 at 6 pixels out, rising to
        // 36 at 1 pixel. They overlap, so the shadow darkens towards the sheet.
        QColor shadow(0, 0, 0, 6 * (kShadowRoom - i + 1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawRoundedRect(QRectF(sheet).adjusted(-i, -i + 2, i, i + 2), i, i);
    }
    painter.fillRect(sheet, Qt::white);
    if (!_background.isNull()) {
        // Scaled to cover the sheet, centred, and cut at its edges.
        const QSizeF scaled = QSizeF(_background.size()).scaled(QSizeF(sheet.size()), Qt::KeepAspectRatioByExpanding);
        // A square image on the 296 by 420 sheet grows to 420 by 420 and stands out about 62
        // pixels on the left and right, which the clip cuts off.
        const QRectF target(QPointF(sheet.center()) - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
        // Saved and restored so that the clip ends with the image; a tag may reach past the
        // sheet's edge.
        painter.save();
        painter.setClipRect(sheet);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, _background);
        painter.restore();
    }
    painter.setPen(QColor(0xFFD0D0D0));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the one-pixel pen on whole pixels, so antialiasing does not
    // blur the border.
    painter.drawRect(QRectF(sheet).adjusted(0.5, 0.5, -0.5, -0.5));

    const PrescriptionBlocks& blocks = _editing.blocks();
    const std::optional<int> selection = _editing.selection();
    // This order must stay the reverse of the search in blockAt, or a click would hit a covered
    // tag.
    for (int i = 0; i < int(blocks.size()); ++i) {
        const QRect tag = tagRect(i);
        if (tag.isEmpty()) continue;
        const PrescriptionBlock& block = blocks[size_t(i)];
        const bool selected = selection == i;
        const QColor color = selected ? kSelectedColor : kIdleColor;
        QColor tint = color;
        tint.setAlphaF(selected ? 0.3 : 0.2);
        painter.setBrush(tint);
        painter.setPen(QPen(color, selected ? 2 : 1));
        painter.drawRoundedRect(QRectF(tag).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        // QRect's centre rounds down, hence the + 1: in a tag 20 high it is row 9, so the icon
        // starts at row 4 with 4 free rows above and below.
        const QRect icon(tag.left() + kTagPadding, tag.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
        painter.drawPixmap(icon, Icons::pixmap(QStringLiteral("move"), kIconSize, color, devicePixelRatioF()));
        painter.setFont(labelFont(font(), labelSize(block.number("fontSize").value_or(12)), selected));
        painter.setPen(color);
        painter.drawText(tag.adjusted(kTagPadding + kIconSize + kIconGap, 0, -kTagPadding, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, labelOf(block));
    }
}

// Selects nothing yet, since the press may become a drag. A press beside the tags leaves _pressed
// empty, and the move and release then do nothing.
void PrescriptionCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    _pressed = blockAt(event->position().toPoint());
    _lastPoint = event->position().toPoint();
    _dragging = false;
}

void PrescriptionCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressed || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint point = event->position().toPoint();
    // An event without movement must not turn a tap into a drag; a single pixel of movement does.
    if (point == _lastPoint) return;
    _dragging = true;
    // Passes the step since the last event, not the whole way: from 100 to 103 to 105 gives 3 and
    // then 2. _lastPoint must follow, or steps would count twice.
    _editing.dragBy(*_pressed, QPointF(point - _lastPoint));
    _lastPoint = point;
    update();
    emit blockMoved(*_pressed);
}

void PrescriptionCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_pressed) return;
    const int index = *_pressed;
    // Cleared before calling out, so code reached through the editing state or the signal finds no
    // press in progress.
    _pressed.reset();
    if (_dragging) {
        _editing.endDrag();
        return;
    }
    _editing.select(index);
    update();
    emit blockSelected(index);
}

}  // namespace kalvo
