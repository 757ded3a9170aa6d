#include "common_widgets/data_table_support.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace kalvo::dataTable {

namespace {

// English texts of the table's keys; any other key shows as itself.
const QHash<QString, QString>& englishTexts() {
    static const QHash<QString, QString> texts{
        {"archiveSelected", "Archive Selected"},
        {"searchPlaceholder", "Search..."},
        {"showing", "Showing"},
        {"by", "By"},
        {"byTitle", "By Title"},
        {"byDate", "By Date"},
        {"noItemsFound", "No items found"},
        {"filter", "Filter"},
        {"page", "Page"},
        {"of", "of"},
        {"show", "Show"},
        {"archive", "Archive"},
        {"restore", "Restore"},
        {"cancel", "Cancel"},
        {"sureArchiveSelected", "Are you sure you want to archive the selected items?"},
    };
    return texts;
}

// Draws one icon on a 24 x 24 grid.
void drawIcon(QPainter& p, const QString& name) {
    QPainterPath path;
    if (name == QLatin1String("archive")) {
        p.drawRect(QRectF(3, 4, 18, 4));
        p.drawPolyline(QPolygonF{QPointF(5, 8), QPointF(5, 20), QPointF(19, 20), QPointF(19, 8)});
        p.drawLine(QPointF(10, 12), QPointF(14, 12));
    } else if (name == QLatin1String("restore")) {
        p.drawArc(QRectF(4, 4, 16, 16), 100 * 16, 280 * 16);
        p.drawPolyline(QPolygonF{QPointF(4, 4), QPointF(9, 5), QPointF(8, 10)});
    } else if (name == QLatin1String("edit")) {
        p.drawPolygon(QPolygonF{QPointF(4, 20), QPointF(5, 15), QPointF(16, 4), QPointF(20, 8), QPointF(9, 19)});
        p.drawLine(QPointF(13, 7), QPointF(17, 11));
    } else if (name == QLatin1String("more")) {
        p.setBrush(p.pen().color());
        for (qreal x : {5.0, 12.0, 19.0}) p.drawEllipse(QPointF(x, 12), 1.6, 1.6);
    } else if (name == QLatin1String("sortUp") || name == QLatin1String("sortDown")) {
        const bool up = name == QLatin1String("sortUp");
        const qreal tip = up ? 4 : 20;
        const qreal tail = up ? 20 : 4;
        p.drawLine(QPointF(12, tip), QPointF(12, tail));
        p.drawPolyline(QPolygonF{QPointF(6, tip + (up ? 6 : -6)), QPointF(12, tip), QPointF(18, tip + (up ? 6 : -6))});
    } else if (name == QLatin1String("chevronLeft")) {
        p.drawPolyline(QPolygonF{QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)});
    } else if (name == QLatin1String("chevronRight")) {
        p.drawPolyline(QPolygonF{QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)});
    } else if (name == QLatin1String("check")) {
        p.drawPolyline(QPolygonF{QPointF(4, 13), QPointF(9, 18), QPointF(20, 6)});
    } else if (name == QLatin1String("dismiss")) {
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    } else if (name == QLatin1String("warning")) {
        p.drawPolygon(QPolygonF{QPointF(12, 3), QPointF(22, 20), QPointF(2, 20)});
        p.drawLine(QPointF(12, 9), QPointF(12, 14));
        p.drawPoint(QPointF(12, 17));
    }
}

}  // namespace

QString text(const QString& key) { return englishTexts().value(key, key); }

QIcon icon(const QString& name, const QColor& color) {
    const QColor ink = color.isValid() ? color : QApplication::palette().color(QPalette::WindowText);
    QIcon result;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        QPen pen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        drawIcon(p, name);
        p.end();
        result.addPixmap(pixmap);
    }
    return result;
}

}  // namespace kalvo::dataTable
