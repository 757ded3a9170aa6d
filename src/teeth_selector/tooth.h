// One tooth of a loaded chart: its outline at the origin, where it sits in the
// document and whether it is picked.
#pragma once

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

namespace kalvo {

struct Tooth {
    // The outline, moved so that its bounds start at (0, 0).
    QPainterPath path;
    // The bounds of every point of the outline data, control points
    // included, in document units.
    QRectF rect;
    bool selected = false;

    // Every closed contour of the outline, flattened, in the same frame as
    // `path`. Together they enclose the tooth's whole silhouette, including
    // the hollow inside its outline ring.
    QList<QPolygonF> contours;

    static Tooth fromPath(const QPainterPath& documentPath);

    // Whether a point of the tooth's own frame lies on the tooth: inside any
    // of its contours, so the hollow of the ring counts as the tooth too.
    bool covers(const QPointF& localPoint) const;
};

// Incisors to molars: a tooth id above 50 is a primary tooth.
bool isPrimaryTooth(const QString& id);

}  // namespace kalvo
