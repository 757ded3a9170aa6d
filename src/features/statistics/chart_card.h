// One card of the statistics screen: a rounded panel 600 px wide (with its
// margin) with the icon, a short divider, the title over the subtitle, a
// divider, and the chart in an area 300 px high.
#pragma once

#include <QWidget>

namespace kalvo {

class ChartCard : public QWidget {
    Q_OBJECT
public:
    ChartCard(const QString& title, const QString& subtitle, QWidget* chart, char16_t icon, QWidget* parent = nullptr);

    QString title() const { return _title; }
    QString subtitle() const { return _subtitle; }
    QWidget* chart() const { return _chart; }

private:
    QString _title;
    QString _subtitle;
    QWidget* _chart;
};

}  // namespace kalvo
