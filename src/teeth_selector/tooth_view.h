// One tooth as drawn on the chart: its filled outline and its border, with
// changes of either faded in. Mouse input passes through to the chart, which
// decides which tooth a click hits.
#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include "teeth_selector/tooth.h"
#include "teeth_selector/tooth_border.h"

namespace kalvo {

struct ToothLook {
    QColor fill;
    ToothBorder border;
    bool operator==(const ToothLook&) const = default;
};

class ToothView : public QWidget {
    Q_OBJECT
public:
    // How long a change of fill or border takes to fade in.
    static constexpr int fadeMilliseconds = 500;

    ToothView(const QString& id, const Tooth& tooth, QWidget* parent);

    const QString& toothId() const { return _id; }

    // The tap target's key, after the tooth's selected flag.
    static QString keyFor(const QString& id, bool selected);
    void setSelectedKey(bool selected);

    // Shows a new look: at once, or fading from what is shown now.
    void showLook(const ToothLook& look, bool fade);
    const ToothLook& targetLook() const { return _target; }
    ToothLook shownLook() const;

    // Places the tooth for a chart scaled by `scale` with its document
    // origin at `origin` (both in the chart widget's pixels).
    void place(const QPointF& origin, double scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _id;
    QPainterPath _path;
    QRectF _documentRect;
    QPointF _paintOffset;
    double _scale = 1;
    ToothLook _from;
    ToothLook _target;
    QVariantAnimation _fade;
};

}  // namespace kalvo
