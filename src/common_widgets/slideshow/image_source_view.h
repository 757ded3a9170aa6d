// One photo of the viewer: fitted inside the page, faded in when it had to
// be decoded first, or the broken-image view when it cannot be read.
#pragma once

#include <QEasingCurve>
#include <QVariantAnimation>
#include <chrono>

#include "common_widgets/slideshow/zoomable_content.h"
#include "services/photos/image_source.h"

namespace kalvo {

class ImageSourceView : public ZoomableContent {
    Q_OBJECT
public:
    static inline const QString kFailureText = QStringLiteral("🖼️💥🚫");
    static constexpr int kFailureIconSize = 120;
    static constexpr int kFailureTextSize = 30;

    ImageSourceView(ImageSource source, std::chrono::milliseconds fadeIn, const QEasingCurve& curve,
                    QWidget* parent = nullptr);

    bool hasFailed() const { return _image.isNull(); }
    bool isFadingIn() const { return _fade.state() == QAbstractAnimation::Running; }
    qreal opacity() const { return _opacity; }
    const ImageSource& source() const { return _source; }

    QRectF drawnRect() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF failureRect() const;

    ImageSource _source;
    QImage _image;
    qreal _opacity = 1;
    QVariantAnimation _fade;
};

}  // namespace kalvo
