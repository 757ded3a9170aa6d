#include "features/statistics/chart_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common_widgets/icons.h"
#include "common_widgets/leading_label.h"
#include "common_widgets/theme.h"

namespace kalvo {

namespace {

// Text and line colours are set on the palette rather than with a style
// sheet of their own: the panel's sheet is the one each card parses, and a
// plain line and a label draw in their palette's colour either way.
void drawIn(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QFrame* divider(QFrame::Shape shape) {
    auto* line = new QFrame;
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    drawIn(line, QColor(128, 128, 128, 60));
    return line;
}

QLabel* textOf(const QString& text, qreal points) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPointSizeF(points);
    label->setFont(font);
    return label;
}

}  // namespace

ChartCard::ChartCard(const QString& title, const QString& subtitle, QWidget* chart, char16_t icon, QWidget* parent)
    : QWidget(parent), _title(title), _subtitle(subtitle) {
    build(icon);
    place(chart);
}

ChartCard::ChartCard(const QString& title, const QString& subtitle, MakeChart makeChart, char16_t icon,
                     QWidget* parent)
    : QWidget(parent), _title(title), _subtitle(subtitle), _makeChart(std::move(makeChart)) {
    build(icon);
}

QWidget* ChartCard::chart() {
    if (!_chart && _makeChart) {
        place(_makeChart());
        _makeChart = nullptr;
    }
    return _chart;
}

QRect ChartCard::chartGeometry() const {
    // A card not shown yet has its parts placed first.
    const QWidget* area = _area->parentWidget();
    layout()->activate();
    area->parentWidget()->layout()->activate();
    return QRect(area->mapTo(this, QPoint(0, 0)) + pos(), area->size());
}

void ChartCard::place(QWidget* chart) {
    _chart = chart;
    _area->addWidget(chart);
    // Made into a card already on screen: shown, and so laid out, before
    // the next paint rather than at the layout's next turn.
    if (isVisible()) chart->show();
}

void ChartCard::build(char16_t icon) {
    const QString& title = _title;
    const QString& subtitle = _subtitle;
    setObjectName(QStringLiteral("chartCard"));
    setFixedWidth(600);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("chartCardPanel"));
    panel->setStyleSheet(QStringLiteral("#chartCardPanel { border: 1px solid rgba(128, 128, 128, 50);"
                                        " border-radius: 6px; background: palette(base); }"));
    outer->addWidget(panel);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 12, 0);
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(Icons::icon(icon).pixmap(22, 22));
    header->addWidget(iconLabel);
    auto* shortLine = divider(QFrame::VLine);
    shortLine->setFixedHeight(28);
    header->addWidget(shortLine);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* titleLabel = textOf(title, 15);
    titleLabel->setObjectName(QStringLiteral("chartCardTitle"));
    auto* subtitleLabel = textOf(subtitle, 12);
    subtitleLabel->setObjectName(QStringLiteral("chartCardSubtitle"));
    QColor muted = Theme::readableText(Theme::colors().border);
    muted.setAlpha(255);
    drawIn(subtitleLabel, muted);
    // Beside the icon also when a Latin title sits in a right-to-left window.
    keepAtLeadingEdge(titleLabel);
    keepAtLeadingEdge(subtitleLabel);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    header->addLayout(texts, 1);
    column->addLayout(header);
    column->addWidget(divider(QFrame::HLine));

    auto* area = new QWidget;
    area->setFixedHeight(300);
    _area = new QVBoxLayout(area);
    _area->setContentsMargins(8, 8, 8, 8);
    column->addWidget(area);
}

}  // namespace kalvo
