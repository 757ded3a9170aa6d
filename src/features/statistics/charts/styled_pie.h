// StyledPie: one section per entry, in order, coloured green, teal, blue
// and on round the accent colours, each with its name at 40 % and its share
// at 80 % of the radius; "No data" with fewer than two entries or a sum of
// 0. The pointed section stands out.
#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "features/statistics/charts/chart_kit.h"

class QPieSeries;
class QGraphicsSimpleTextItem;

namespace kalvo {

class StyledPie : public chart_kit::ChartFrame {
    Q_OBJECT
public:
    using Entries = QList<std::pair<QString, double>>;
    explicit StyledPie(Entries data, QWidget* parent = nullptr);

    // The badges of the sections, in order ("25.00%").
    QStringList badges() const;
    // None until the pointer first moves over the pie, -1 over no section.
    std::optional<int> touchedIndex() const { return _touchedIndex; }
    void setTouched(int index);
    // Pixels, 150 for the touched section.
    double radiusOf(int index) const;

private:
    void placeTexts();

    Entries _data;
    double _sum = 0;
    std::optional<int> _touchedIndex;
    QPieSeries* _series = nullptr;
    QList<QGraphicsSimpleTextItem*> _titles;
    QList<QGraphicsSimpleTextItem*> _badges;
};

}  // namespace kalvo
