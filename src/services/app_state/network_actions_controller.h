// The global actions that the app bar shows. The application adds none.
#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "core/observable.h"

namespace kalvo {

struct NetworkAction {
    QString icon;
    QString text;
    std::function<void()> onPressed;
};

class NetworkActionsController {
public:
    ObservableState<bool> busy{false};
    QList<NetworkAction> actions;
};

NetworkActionsController& networkActions();

}  // namespace kalvo
