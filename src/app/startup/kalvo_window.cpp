#include "app/startup/kalvo_window.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace kalvo {

KalvoWindow::KalvoWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("kalvoWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    resize(kInitialSize);
}

void KalvoWindow::setContent(QWidget* content) {
    if (_content == content) return;
    delete _content;
    _content = content;
    if (_content) layout()->addWidget(_content);
}

bool KalvoWindow::event(QEvent* event) {
    const bool result = QWidget::event(event);
    // Painting happens while an update request is handled; a window whose
    // content covers it may get no paint event of its own.
    const bool drawn = event->type() == QEvent::Paint || (event->type() == QEvent::UpdateRequest && isVisible());
    if (drawn && !_firstFrameDrawn) {
        _firstFrameDrawn = true;
        // Told from the event loop, once the frame has gone to the screen.
        QTimer::singleShot(0, this, &KalvoWindow::firstFrame);
    }
    return result;
}

}  // namespace kalvo
