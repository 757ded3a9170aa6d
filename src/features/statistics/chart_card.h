// One card of the statistics screen: a rounded panel 600 px wide (with its
// margin) with the icon, a short divider, the title over the subtitle, a
// divider, and the chart in an area 300 px high. The chart may be given as
// the way to make it: the card is then laid out at its full size at once,
// and the chart is made when it is first asked for.
#pragma once

#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace kalvo {

class ChartCard : public QWidget {
    Q_OBJECT
public:
    using MakeChart = std::function<QWidget*()>;

    ChartCard(const QString& title, const QString& subtitle, QWidget* chart, char16_t icon, QWidget* parent = nullptr);
    ChartCard(const QString& title, const QString& subtitle, MakeChart makeChart, char16_t icon,
              QWidget* parent = nullptr);

    QString title() const { return _title; }
    QString subtitle() const { return _subtitle; }
    // Made now if it was not yet, laid out and shown with the card.
    QWidget* chart();
    bool hasChart() const { return _chart != nullptr; }
    // Where the chart stands, in the coordinates the card's geometry has.
    QRect chartGeometry() const;

private:
    void build(char16_t icon);
    void place(QWidget* chart);

    QString _title;
    QString _subtitle;
    MakeChart _makeChart;
    QVBoxLayout* _area = nullptr;
    QWidget* _chart = nullptr;
};

}  // namespace kalvo
