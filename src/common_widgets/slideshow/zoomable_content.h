// A view that a zoom-and-pan area draws through its transformation: the
// content paints in its own coordinates, mapped by the area's matrix.
#pragma once

#include <QTransform>
#include <QWidget>

namespace kalvo {

class ZoomableContent : public QWidget {
    Q_OBJECT
public:
    explicit ZoomableContent(QWidget* parent = nullptr) : QWidget(parent) {
        // The zoom-and-pan area around it takes every pointer event.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setContentTransform(const QTransform& transform) {
        _transform = transform;
        update();
    }
    const QTransform& contentTransform() const { return _transform; }

    // Where the drawn part lies, in content coordinates: taps inside it
    // belong to the content, taps beside it to whoever is around.
    virtual QRectF drawnRect() const = 0;

private:
    QTransform _transform;
};

}  // namespace kalvo
