/*
 * Turns plain labels and numbers into what the statistics charts draw: scales, tick positions,
 * colours, curve samples and tooltip texts. A view first takes a scale of 1.2 times its largest
 * value, then derives the grid interval from it, and the tick functions work from that interval.
 * Most colour picks build a text key from a position and often a name and pass it to the shared
 * colour helper; the pie goes by index alone. The functions keep no results between calls, so a
 * view may ask for them again at any time.
 */
#include "features/statistics/chart_rules.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kalvo::chart_rules {

namespace {

// Starts at 0, so an empty list and one with only negative values both give 0, which the bar and
// line views take as nothing to draw.
double largest(const QList<double>& values) {
    double top = 0;
    for (double v : values) top = std::max(top, v);
    return top;
}

QString bold(const QString& text) { return QStringLiteral("<b>") + text.toHtmlEscaped() + QStringLiteral("</b>"); }

}  // namespace

double scaleOf(const QList<double>& values) { return 1.2 * largest(values); }

double scaleOfSeries(const QList<QList<double>>& series) {
    double top = 0;
    for (const auto& s : series) top = std::max(top, largest(s));
    return 1.2 * top;
}

double scaleOfStacks(const QList<QList<double>>& stacks) {
    double top = 0;
    for (const auto& stack : stacks) {
        // Each stack is added up before comparing: {3, 4} and {5, 1} give a top of 7 and a scale
        // of 8.4.
        double sum = 0;
        for (double v : stack) sum += v;
        top = std::max(top, sum);
    }
    return 1.2 * top;
}

double gridInterval(double scale) { return std::max(scale / 20.0, 1.0); }

bool showsBottomTitles(qsizetype labelCount) { return labelCount < 16; }

double barWidth(qsizetype labelCount) {
    // Avoids dividing by zero. From 67 labels on, the floor of 3 below decides.
    if (labelCount <= 0) return 3;
    return std::max(200.0 / double(labelCount), 3.0);
}

QString leftTitle(double tick) { return QString::number(qint64(std::trunc(tick))); }

QList<double> leftTicks(double top, double interval) {
    QList<double> out;
    // Without a positive interval the loop below would never reach the top.
    if (interval <= 0) return out;
    // A tick that only rounding sets below the top is the top itself.
    const double highest = top - 1e-9 * std::max(1.0, top);
    for (qint64 k = 1;; ++k) {
        // Multiplying, not adding up, keeps rounding errors from piling up. With a top of 126 and
        // an interval of 6 the ticks run from 6 to 120; the 21st would be the top.
        const double tick = double(k) * interval;
        if (tick >= highest) break;
        out.push_back(tick);
    }
    return out;
}

QList<double> captionedTicks(double top, double interval) {
    const QList<double> all = leftTicks(top, interval);
    // Division by 10, rounded up: 20 ticks give a step of 2 and 21 give 3. The floor of 1 matters
    // for an empty list, where a step of 0 would start the loop at index -1.
    const qsizetype every = std::max<qsizetype>(1, (all.size() + 9) / 10);
    QList<double> out;
    for (qsizetype i = every - 1; i < all.size(); i += every) out.push_back(all[i]);
    return out;
}

AccentColor barTopColor(qsizetype i) { return getDeterministicItem(accentColors(), QString::number(i), accentYellow()); }

AccentColor barBottomColor(qsizetype i) {
    return getDeterministicItem(accentColors(), QString::number(i) + QLatin1Char('1'), accentYellow());
}

AccentColor lineColor(qsizetype b, const QString& name) {
    static const QRegularExpression other(QStringLiteral("[^a-zA-Z0-9]"));
    // The position comes first, so equal names still get different keys: series 0 named "Net pay"
    // ends up as "0Netpay".
    QString key = QString::number(b) + name;
    key.remove(other);
    return getDeterministicItem(colorsWithoutYellow(), key, accentGreen());
}

AccentColor stackColor(const QString& name, qsizetype i) {
    return getDeterministicItem(accentColors(), name + QString::number(i), accentYellow());
}

AccentColor radarColor(const QStringList& labels, qsizetype j) {
    return getDeterministicItem(colorsWithoutYellow(), labels.join(QString()) + QString::number(j), accentGreen());
}

AccentColor pieColor(qsizetype i) {
    const QList<AccentColor>& all = accentColors();
    // Counts back from the end of the list and wraps by the remainder, so i must not be negative.
    return all[all.size() - 1 - i % all.size()];
}

// Treats each segment as a cubic Bezier curve with handles c0 and c1. Three points with 10 steps
// give 21 samples; fewer than three points come back unchanged.
QList<QPointF> smoothCurve(const QList<QPointF>& points, double smoothness, int steps) {
    if (points.size() < 3 || steps < 1) return points;
    QList<QPointF> out;
    out.reserve((points.size() - 1) * steps + 1);
    const qsizetype last = points.size() - 1;
    for (qsizetype i = 0; i < last; ++i) {
        const QPointF& p0 = points[i];
        const QPointF& p1 = points[i + 1];
        // The first and last segments lack a neighbour further out, so the end point itself stands
        // in.
        const QPointF before = points[std::max<qsizetype>(0, i - 1)];
        const QPointF after = points[std::min(last, i + 2)];
        const QPointF c0 = p0 + (p1 - before) * smoothness;
        const QPointF c1 = p1 - (after - p0) * smoothness;
        // Stops short of t = 1, which is the start of the next segment; the very last point is
        // added after the loops.
        for (int k = 0; k < steps; ++k) {
            const double t = double(k) / steps;
            const double u = 1 - t;
            out.push_back(p0 * (u * u * u) + c0 * (3 * u * u * t) + c1 * (3 * u * t * t) + p1 * (t * t * t));
        }
    }
    out.push_back(points[last]);
    return out;
}

QString piePercent(double value, double sum) {
    // The sum must not be 0, which StyledPie checks through pieDraws first. Shares round
    // separately: three equal parts read 33.33% each, 99.99 together.
    return QString::number(value / sum * 100.0, 'f', 2) + QLatin1Char('%');
}

bool pieDraws(const QList<double>& values) {
    if (values.size() < 2) return false;
    double sum = 0;
    for (double v : values) sum += v;
    return sum != 0;
}

bool radarDraws(const QList<QList<double>>& series) {
    // all_of is true for an empty list, so that case needs its own answer.
    if (series.isEmpty()) return false;
    return std::all_of(series.begin(), series.end(), [](const QList<double>& s) { return s.size() > 2; });
}

QString barTooltip(const QString& label, double value) {
    // Halves round away from zero, so 2.5 reads 3, while leftTitle cuts the fraction off.
    return bold(label) + QStringLiteral("<br>") + QString::number(qint64(std::llround(value)));
}

QString stackTooltip(const QString& label, const QString& name, double upper) {
    return bold(label + QStringLiteral(" : ") + name) + QStringLiteral("<br>") +
           QString::number(qint64(std::llround(upper)));
}

QString lineTooltipLine(const QString& name, double value, const QString& label) {
    // Plain text: StyledLineChart::tooltipOf escapes it and then turns the newline into a markup
    // break.
    return name + QStringLiteral(": ") + QString::number(value, 'f', 2) + QLatin1Char('\n') + label;
}

}  // namespace kalvo::chart_rules
