/*
 * Splits a document outline into its position and a shape at the origin, and tests points against
 * that shape's flattened contours.
 */
#include "teeth_selector/tooth.h"

namespace kalvo {

Tooth Tooth::fromPath(const QPainterPath& documentPath) {
    Tooth tooth;
    tooth.rect = documentPath.controlPointRect();
    tooth.path = documentPath.translated(-tooth.rect.topLeft());
    tooth.contours = tooth.path.toSubpathPolygons();
    return tooth;
}

bool Tooth::covers(const QPointF& localPoint) const {
    for (const QPolygonF& contour : contours) {
        if (contour.containsPoint(localPoint, Qt::WindingFill)) return true;
    }
    return false;
}

bool isPrimaryTooth(const QString& id) {
    // An id that is not a number reads as 0, so it is not primary.
    return id.toInt() > 50;
}

}  // namespace kalvo
