/*
 * Paints one entry of the bottom bar by hand and navigates when it is clicked. The selected state
 * is set at construction and has no setter, so showing another selection takes a new button. The
 * size hint and the painting compute the same box and label heights from shared constants and one
 * label font, so a change to one must be made in the other.
 */
#include "app/shell/bottom_nav_bar_button.h"

#include <QPainter>
#include <QPainterPath>

#include "app/shell/routes.h"
#include "common_widgets/icons.h"
#include "common_widgets/theme.h"

namespace kalvo {

namespace {
constexpr int kBoxPadH = 10;
constexpr int kBoxPadV = 4;
constexpr int kRadius = 10;
constexpr int kGap = 2;

QFont labelFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(BottomNavBarButton::kLabelSize);
    font.setWeight(QFont::Medium);
    return font;
}
}  // namespace

BottomNavBarButton::BottomNavBarButton(const QString& label, const QString& icon, const QString& identifier,
                                       bool selected, QWidget* parent)
    : QAbstractButton(parent), _label(label), _icon(icon), _identifier(identifier), _selected(selected) {
    setObjectName(identifier + QStringLiteral("_bottom_button"));
    // The painting reads _label; this text serves the base class, for instance as the name given
    // to accessibility tools.
    setText(label);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &BottomNavBarButton::select);
}

void BottomNavBarButton::select() {
    const Route* route = routes().getByIdentifier(_identifier);
    if (route && route->enabled) routes().navigate(*route);
}

// The box is 18 + 2*10 = 38 wide and 18 + 2*4 = 26 high. A label 50 wide and 15 high gives max(38,
// 50) + 4 = 54 by 26 + 2 + 15 = 43.
QSize BottomNavBarButton::sizeHint() const {
    const QFontMetrics metrics(labelFont(font()));
    const int boxWidth = kIconSize + 2 * kBoxPadH;
    const int width = std::max(boxWidth, metrics.horizontalAdvance(_label)) + 4;
    return {width, kIconSize + 2 * kBoxPadV + kGap + metrics.height()};
}

void BottomNavBarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colors = Theme::colors();
    const QColor blue = QColor::fromRgba(Theme::kAccentColor);
    const QFont font = labelFont(this->font());
    const QFontMetrics metrics(font);
    const int contentHeight = kIconSize + 2 * kBoxPadV + kGap + metrics.height();
    // Centres box and label as one block: 43 of content in a height of 59 starts at 8.
    const int top = (height() - contentHeight) / 2;

    const QRect box((width() - (kIconSize + 2 * kBoxPadH)) / 2, top, kIconSize + 2 * kBoxPadH,
                    kIconSize + 2 * kBoxPadV);
    if (_selected) {
        QPainterPath path;
        path.addRoundedRect(box, kRadius, kRadius);
        p.fillPath(path, blue);
    } else if (underMouse()) {
        QPainterPath path;
        path.addRoundedRect(box, kRadius, kRadius);
        QColor hover = colors.text;
        hover.setAlphaF(0.06);
        p.fillPath(path, hover);
    }
    const QColor iconColor = _selected ? QColor(Qt::white) : colors.icon;
    const QPixmap pixmap = Icons::icon(_icon, iconColor).pixmap(kIconSize, kIconSize);
    p.drawPixmap(box.x() + kBoxPadH, box.y() + kBoxPadV, pixmap);

    p.setFont(font);
    p.setPen(_selected ? blue : colors.text);
    // QRect::bottom() is the last row inside the box, hence the 1: a box from 8 with height 26
    // ends at 33, and the label starts at 36.
    const QRect labelRect(0, box.bottom() + 1 + kGap, width(), metrics.height());
    p.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop, metrics.elidedText(_label, Qt::ElideRight, width()));
}

}  // namespace kalvo
