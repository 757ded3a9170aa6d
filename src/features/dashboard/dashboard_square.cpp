/*
 * Lays out one panel with an icon, a divider and two texts, coloured from a single accent, and
 * works out the height it needs. The constructor builds everything once; the value, caption and
 * colour kept afterwards serve the getters and have no setters, so a changed figure needs a new
 * tile. The size hint is measured from the finished layout at the fixed width, and the minimum
 * hint repeats it, so a row keeps the tile at least as tall as its texts.
 */
#include "features/dashboard/dashboard_square.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common_widgets/icons.h"
#include "common_widgets/theme.h"

namespace kalvo {

namespace {
constexpr int kWidth = 300;
}

DashboardSquare::DashboardSquare(const AccentColor& colour, char16_t icon, const QString& value,
                                 const QString& caption, QWidget* parent)
    : QWidget(parent), _colour(colour), _value(value), _caption(caption) {
    setObjectName(QStringLiteral("dashboardSquare"));
    setFixedWidth(kWidth);
    // As tall as its row: the row is as tall as its tallest tile.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // A subclass of QWidget paints a style sheet background only with this attribute; without it
    // the tint would not show.
    setAttribute(Qt::WA_StyledBackground);
    QColor tint = colour.normal;
    tint.setAlphaF(0.12f);
    // HexArgb writes the alpha into the colour's name; the default format drops it and would give
    // a solid panel. The selector by object name keeps the background off the labels inside.
    setStyleSheet(QStringLiteral("#dashboardSquare { background: %1; border-radius: 6px; }").arg(tint.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(Icons::icon(icon, colour.normal).pixmap(36, 36));
    row->addWidget(iconLabel);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(40);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(colour.light.name()));
    row->addWidget(line);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* valueLabel = new QLabel(value);
    valueLabel->setObjectName(QStringLiteral("dashboardSquareValue"));
    valueLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 28pt; font-weight: bold;").arg(Theme::readableText(colour.dark).name()));
    auto* captionLabel = new QLabel(caption);
    captionLabel->setObjectName(QStringLiteral("dashboardSquareCaption"));
    captionLabel->setWordWrap(true);
    captionLabel->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13pt; font-style: italic; letter-spacing: 0.6px;")
            .arg(Theme::readableText(colour.light).name()));
    texts->addWidget(valueLabel);
    texts->addWidget(captionLabel);
    row->addLayout(texts, 1);
}

QSize DashboardSquare::sizeHint() const {
    // The texts' sizes come from their style sheets, which apply once polished;
    // a wrapped caption's height depends on the width the tile gives it.
    ensurePolished();
    // The result is negative when nothing in the layout depends on the width, hence the fallback
    // to the plain hint.
    const int height = layout()->totalHeightForWidth(kWidth);
    return {kWidth, height >= 0 ? height : layout()->totalSizeHint().height()};
}

}  // namespace kalvo
