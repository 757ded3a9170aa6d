// What the five chart views hand to the chart kit, as plain values: the
// scale, the grid step, the bar width, when the bottom captions show, the
// colour picks and the texts of captions and tooltips. The views know
// nothing of periods or records; they take labels and numbers.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>

#include "utils/colors.h"

namespace kalvo::chart_rules {

// The toolkit's grey, of grid lines and background bars.
inline constexpr QRgb kGrey = 0xFF323130;
// The fixed English empty texts.
inline const QString kNoDataFound = QStringLiteral("No data found");
inline const QString kNoData = QStringLiteral("No data");

// 1.2 times the largest value (of one label's sum, for stacks); 0 means
// the view shows its empty text.
double scaleOf(const QList<double>& values);
double scaleOfSeries(const QList<QList<double>>& series);
double scaleOfStacks(const QList<QList<double>>& stacks);
// Horizontal grid lines every max(M / 20, 1) units.
double gridInterval(double scale);
// Bottom captions show for 15 labels or fewer.
bool showsBottomTitles(qsizetype labelCount);
// max(200 / labels, 3) pixels.
double barWidth(qsizetype labelCount);
// A left-axis caption: the whole part of the tick value.
QString leftTitle(double tick);
// The tick values of the left axis that get a caption: every multiple of
// the interval strictly between 0 and `top`.
QList<double> leftTicks(double top, double interval);
// The ticks that get a caption: every one while there are 10 or fewer,
// else every second, third and so on, so that the captions stay apart.
QList<double> captionedTicks(double top, double interval);

// Bar i: from the colour of key i followed by "1" (drawn at 30 %) at the
// bottom to the colour of key i at the top, among the eight accent colours.
AccentColor barTopColor(qsizetype i);
AccentColor barBottomColor(qsizetype i);
// Line b: among the colours without yellow by key b followed by the name,
// with every character but A-Z, a-z and 0-9 removed.
AccentColor lineColor(qsizetype b, const QString& name);
// Rod k of group i: among the eight accent colours by key name + i.
AccentColor stackColor(const QString& name, qsizetype i);
// Data set j of a radar: among the colours without yellow by the labels
// joined followed by j.
AccentColor radarColor(const QStringList& labels, qsizetype j);
// Section i of a pie: green, teal, blue, purple, magenta, red, orange,
// yellow, round again.
AccentColor pieColor(qsizetype i);

// value / sum x 100 with two decimals and "%".
QString piePercent(double value, double sum);
// A pie draws with two entries or more whose values add up to more than 0.
bool pieDraws(const QList<double>& values);
// A radar draws when it has series and each has more than two values.
bool radarDraws(const QList<QList<double>>& series);

// The smooth line through the points: between neighbours a cubic curve
// whose handles run along the line joining the points either side, scaled
// by `smoothness` (overshooting allowed), sampled `steps` times a segment.
QList<QPointF> smoothCurve(const QList<QPointF>& points, double smoothness, int steps);

// Tooltips, as rich text: the first line in bold.
QString barTooltip(const QString& label, double value);
QString stackTooltip(const QString& label, const QString& name, double upper);
// One line per series: name ": " value with two decimals, then the label.
QString lineTooltipLine(const QString& name, double value, const QString& label);

}  // namespace kalvo::chart_rules
