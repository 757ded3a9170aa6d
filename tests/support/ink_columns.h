// Where a grabbed widget shows ink: the first and last columns that hold a
// pixel of the kind asked for, to compare what users see (a text beside its
// icon, an ellipsis at the end of a name) in either writing direction.
#pragma once

#include <QColor>
#include <QImage>
#include <algorithm>
#include <functional>

namespace kalvo::test {

struct InkSpan {
    int first = -1;
    int last = -1;
    bool found() const { return first >= 0; }
};

using InkTest = std::function<bool(const QColor&)>;

inline InkSpan inkColumns(const QImage& image, const InkTest& isInk, int fromX = 0, int toX = -1) {
    InkSpan span;
    const int end = toX < 0 ? image.width() - 1 : std::min(toX, image.width() - 1);
    for (int x = std::max(0, fromX); x <= end; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (isInk(image.pixelColor(x, y))) {
                if (span.first < 0) span.first = x;
                span.last = x;
                break;
            }
        }
    }
    return span;
}

// Rows holding ink within the columns [fromX, toX].
inline InkSpan inkRows(const QImage& image, const InkTest& isInk, int fromX, int toX) {
    InkSpan span;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = std::max(0, fromX); x <= std::min(toX, image.width() - 1); ++x) {
            if (isInk(image.pixelColor(x, y))) {
                if (span.first < 0) span.first = y;
                span.last = y;
                break;
            }
        }
    }
    return span;
}

// Which end of a line of text holds an ellipsis: its dots are the only ink
// low on the line, where a letter reaches higher. Qt::AlignLeft or
// Qt::AlignRight, or 0 when neither end (or both) looks like one.
inline int ellipsisEnd(const QImage& image, const InkTest& isInk, int fromX = 0, int toX = -1) {
    const InkSpan columns = inkColumns(image, isInk, fromX, toX);
    if (!columns.found()) return 0;
    const InkSpan line = inkRows(image, isInk, columns.first, columns.last);
    const int high = line.first + (line.last - line.first) / 2;
    // The outermost 3 columns of each end.
    auto dotsOnly = [&](int x0, int x1) { return inkRows(image, isInk, x0, x1).first > high; };
    const bool left = dotsOnly(columns.first, columns.first + 2);
    const bool right = dotsOnly(columns.last - 2, columns.last);
    if (left == right) return 0;
    return left ? int(Qt::AlignLeft) : int(Qt::AlignRight);
}

// Near the colour: each channel within the tolerance summed.
inline InkTest near(const QColor& colour, int tolerance = 90) {
    return [colour, tolerance](const QColor& c) {
        return c.alpha() > 128 && qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) +
                                          qAbs(c.blue() - colour.blue()) <
                                      tolerance;
    };
}

// Anything drawn on a transparent grab.
inline InkTest opaque() {
    return [](const QColor& c) { return c.alpha() > 128; };
}

}  // namespace kalvo::test
