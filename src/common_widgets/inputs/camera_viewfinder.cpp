/*
 * Receives video frames through its sink and paints the newest one, unless a still has been set
 * over it. Painting chooses in the order still, frame, placeholder icon. The sink's handler stores
 * each frame and emits frameArrived(), which lets the owner react even while a still hides the
 * live picture.
 */
#include "common_widgets/inputs/camera_viewfinder.h"

#include <QPainter>
#include <QVideoSink>

#include "common_widgets/icons.h"
#include "common_widgets/theme.h"

namespace kalvo {

namespace {

constexpr int kPlaceholderIcon = 48;

// `size` scaled to fit `area`, in proportion, centred in it.
QRectF fitted(const QSizeF& size, const QRectF& area) {
    // An empty size has no proportions to keep, and scaling it would divide by zero.
    if (size.isEmpty()) return area;
    // For example, 640x480 in an area of 900x600 becomes 800x600 with its left edge at 450 - 400 =
    // 50.
    const QSizeF scaled = size.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
}

}  // namespace

CameraViewfinder::CameraViewfinder(QWidget* parent) : QWidget(parent), _sink(new QVideoSink(this)) {
    setObjectName(QStringLiteral("cameraViewfinder"));
    setMinimumSize(320, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        _frame = frame;
        // A still stays put; the frames go on arriving underneath.
        if (_still.isNull()) update();
        emit frameArrived();
    });
}

// Converts on request, so frames that are merely displayed never pay for a QImage copy.
QImage CameraViewfinder::frameImage() const { return _frame.isValid() ? _frame.toImage() : QImage(); }

void CameraViewfinder::setStill(const QImage& still) {
    _still = still;
    update();
}

void CameraViewfinder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Black shows as bars wherever the picture's proportions differ from the widget's.
    painter.fillRect(rect(), Qt::black);
    if (!_still.isNull()) {
        painter.drawImage(fitted(_still.size(), rect()), _still);
        return;
    }
    if (_frame.isValid()) {
        QVideoFrame frame = _frame;
        QVideoFrame::PaintOptions options;
        options.aspectRatioMode = Qt::KeepAspectRatio;
        options.backgroundColor = Qt::black;
        frame.paint(&painter, rect(), options);
        return;
    }
    // Until the camera's first frame.
    const QPixmap icon = Icons::pixmap(QStringLiteral("camera"), kPlaceholderIcon, Theme::colors().neutral,
                                       devicePixelRatioF());
    painter.drawPixmap(fitted(QSizeF(kPlaceholderIcon, kPlaceholderIcon), rect()).topLeft(), icon);
}

}  // namespace kalvo
