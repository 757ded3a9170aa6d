#include "common_widgets/inputs/wheel_guard.h"

#include <QEvent>
#include <QWidget>

namespace kalvo {

namespace {

class WheelGuard : public QObject {
public:
    explicit WheelGuard(QWidget* box) : QObject(box), _box(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _box && event->type() == QEvent::Wheel && !_box->hasFocus()) {
            // Ignored and kept from the box, the event goes on to the
            // box's parents: the scroll area around the form scrolls.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* _box;
};

}  // namespace

void guardWheel(QWidget* box) {
    // The wheel must not hand the box the keyboard either.
    if (box->focusPolicy() == Qt::WheelFocus) box->setFocusPolicy(Qt::StrongFocus);
    new WheelGuard(box);
}

}  // namespace kalvo
