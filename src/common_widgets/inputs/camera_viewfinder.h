// The picture area of the camera shot: the frames that reach its sink, kept
// in proportion, or a still that was taken, which stays until it is let go.
#pragma once

#include <QImage>
#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

namespace kalvo {

class CameraViewfinder : public QWidget {
    Q_OBJECT
public:
    explicit CameraViewfinder(QWidget* parent = nullptr);

    // Where a capture session sends the camera's frames.
    QVideoSink* sink() const { return _sink; }
    bool hasFrame() const { return _frame.isValid(); }
    // The frame shown last, as an image; null before the first frame.
    QImage frameImage() const;

    // Shows `still` instead of the frames; a null image shows the frames again.
    void setStill(const QImage& still);
    const QImage& still() const { return _still; }

    QSize sizeHint() const override { return {640, 480}; }

signals:
    void frameArrived();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoSink* _sink;
    QVideoFrame _frame;
    QImage _still;
};

}  // namespace kalvo
