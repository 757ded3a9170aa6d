// StyledRadarChart: one filled shape per series over as many axes as it has
// values, on a polygonal grid, each axis captioned with its label; painted
// here, since the chart kit's polar chart draws round grids only. "No
// data" without series or when a series has two values or fewer. The
// pointed entry's label and value show under the chart.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include "utils/colors.h"

class QLabel;

namespace kalvo {

class RadarPlot;

class StyledRadarChart : public QWidget {
    Q_OBJECT
public:
    StyledRadarChart(QList<QList<double>> series, QStringList labels, QWidget* parent = nullptr);

    bool isEmpty() const { return _plot == nullptr; }
    QString emptyText() const;
    AccentColor colorOf(qsizetype series) const;
    const QList<QList<double>>& series() const { return _series; }
    const QStringList& labels() const { return _labels; }

    QString touchedLabel() const { return _touchedLabel; }
    double touchedValue() const { return _touchedValue; }
    // The entry at `index` of a series, or none (-1): what a touch reports.
    void touch(int series, int index);
    // The text under the chart.
    QString touchedLine() const;

private:
    QList<QList<double>> _series;
    QStringList _labels;
    QString _touchedLabel;
    double _touchedValue = 0;
    RadarPlot* _plot = nullptr;
    QLabel* _empty = nullptr;
    QLabel* _line = nullptr;
};

// The painted part of the radar: grid, shapes, dots and axis captions.
class RadarPlot : public QWidget {
    Q_OBJECT
public:
    explicit RadarPlot(StyledRadarChart* chart);

    // Where entry `index` of `series` is drawn.
    QPointF pointOf(int series, int index) const;
    // Where each axis caption is drawn, outside the grid and inside the
    // plot; an empty box for a caption left out so that the others do not
    // overlap (every second, third ... one is kept).
    QList<QRectF> captionBoxes() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int axes() const;
    double top() const;
    QPointF centre() const;
    double radius() const;
    QPointF onAxis(int index, double fraction) const;

    StyledRadarChart* _chart;
};

}  // namespace kalvo
