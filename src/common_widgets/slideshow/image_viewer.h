// The full-screen image viewer: a modal dialog over the whole window showing
// one photo or pages of photos. It opens with open(), never a nested loop.
#pragma once

#include <QColor>
#include <QDialog>
#include <memory>

#include "common_widgets/slideshow/easy_image_provider.h"
#include "core/pending.h"

namespace kalvo {

class EasyImageViewerDismissibleDialog;

class ImageViewerDialog : public QDialog {
    Q_OBJECT
public:
    ImageViewerDialog(std::shared_ptr<const EasyImageProvider> source, const QColor& barrierColor,
                      bool infinitelyScrollable, QWidget* window);

    EasyImageViewerDismissibleDialog* content() const { return _content; }
    const QColor& barrierColor() const { return _barrier; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void coverWindow();

    QColor _barrier;
    EasyImageViewerDismissibleDialog* _content;
};

// One photo, without paging; completes when the viewer closes.
Pending<void> showImageViewer(QWidget* context, const ImageSource& image, const QColor& barrierColor);

// The photos of `source`; completes when the viewer closes.
Pending<void> showImageViewerPager(QWidget* context, std::shared_ptr<const EasyImageProvider> source,
                                   const QColor& barrierColor, bool infinitelyScrollable = false);

}  // namespace kalvo
