/*
 * Shows the viewer content in a frameless, translucent dialog laid over the parent window, with
 * the barrier colour painted behind it. The two functions at the end create the dialog, open it
 * without blocking and return a Pending that is resolved when the dialog finishes. A close request
 * from the content becomes accept(), which leads to the same finished signal.
 */
#include "common_widgets/slideshow/image_viewer.h"

#include <QEvent>
#include <QPainter>

#include "common_widgets/slideshow/easy_image_view_pager.h"
#include "common_widgets/slideshow/easy_image_viewer_dismissible_dialog.h"

namespace kalvo {

ImageViewerDialog::ImageViewerDialog(std::shared_ptr<const EasyImageProvider> source, const QColor& barrierColor,
                                     bool infinitelyScrollable, QWidget* window)
    : QDialog(window, Qt::FramelessWindowHint | Qt::Dialog), _barrier(barrierColor) {
    setObjectName(QStringLiteral("imageViewerDialog"));
    setModal(true);
    // Nobody keeps the pointer made in showImageViewerPager(), so the dialog has to delete itself
    // once closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    _content = new EasyImageViewerDismissibleDialog(std::move(source), infinitelyScrollable, this);
    connect(_content, &EasyImageViewerDismissibleDialog::closeRequested, this, &QDialog::accept);
    // The dialog is a top-level window and does not follow its parent by itself; the filter lets
    // it track moves and size changes.
    if (window) window->installEventFilter(this);
    coverWindow();
}

void ImageViewerDialog::coverWindow() {
    // The parent's inner origin is mapped to the screen, so the dialog covers the window's
    // contents and not its title bar.
    if (QWidget* window = parentWidget()) setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
}

bool ImageViewerDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) coverWindow();
    return QDialog::eventFilter(watched, event);
}

void ImageViewerDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The arrow keys go to the pager from the start.
    _content->pager()->setFocus(Qt::OtherFocusReason);
}

void ImageViewerDialog::resizeEvent(QResizeEvent*) { _content->setGeometry(rect()); }

void ImageViewerDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), _barrier);
}

Pending<void> showImageViewerPager(QWidget* context, std::shared_ptr<const EasyImageProvider> source,
                                   const QColor& barrierColor, bool infinitelyScrollable) {
    Promise<void> closed;
    auto* dialog = new ImageViewerDialog(std::move(source), barrierColor, infinitelyScrollable,
                                         context ? context->window() : nullptr);
    // The lambda keeps its own copy of the promise, since the local one is gone when the dialog
    // finishes. The finished signal also comes on rejection, such as the Escape key, so that
    // completes the result too.
    QObject::connect(dialog, &QDialog::finished, dialog, [closed] { closed.resolve(); });
    dialog->open();
    return closed.pending();
}

Pending<void> showImageViewer(QWidget* context, const ImageSource& image, const QColor& barrierColor) {
    return showImageViewerPager(context, std::make_shared<SingleImageProvider>(image), barrierColor, false);
}

}  // namespace kalvo
