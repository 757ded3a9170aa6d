// Runs an action when a widget is clicked (pressed and released inside it
// with the left button), for widgets that have no click of their own.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace kalvo {

class TapHandler : public QObject {
    Q_OBJECT
public:
    // Owned by `target`.
    static TapHandler* install(QWidget* target, std::function<void()> onTap);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TapHandler(QWidget* target, std::function<void()> onTap);

    std::function<void()> _onTap;
    bool _pressed = false;
};

}  // namespace kalvo
