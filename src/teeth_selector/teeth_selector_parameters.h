// What the caller of the tooth chart decides: colours, captions, which
// dentitions show, the tooltip texts and what a pick means.
#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

#include "teeth_selector/text_style.h"

namespace kalvo {

struct TeethSelectorParameters {
    QColor selectedColor = QColor::fromRgba(0xFF323130);
    QColor unselectedColor = QColor::fromRgba(0xFF9E9E9E);
    QHash<QString, QColor> fillColors;
    QHash<QString, QColor> strokeColors;
    QColor defaultStrokeColor = QColor::fromRgba(0x00000000);
    QHash<QString, double> strokeWidths;
    double defaultStrokeWidth = 10;
    // Shown at the chart's right edge: the patient's left.
    QString leftLabel = QStringLiteral("Left");
    // Shown at the chart's left edge: the patient's right.
    QString rightLabel = QStringLiteral("Right");
    bool showPrimary = true;
    bool showPermanent = true;
    // Told after every tap with the selected ids in document order.
    std::function<void(const QStringList&)> onChange;
    // The tooltip text of a tooth.
    std::function<QString(const QString&)> notation;
    QColor tooltipColor = QColor::fromRgba(0xFFF9F9F9);
    TextStyle tooltipTextStyle;
};

}  // namespace kalvo
