// The app bar's global actions: the actions of networkActions side by side,
// wrapping onto further lines. The application adds none, so it shows
// nothing.
#pragma once

#include <QWidget>
#include <vector>

#include "core/stream.h"

namespace kalvo {

class FlowLayout;

class NetworkActions : public QWidget {
    Q_OBJECT
public:
    explicit NetworkActions(QWidget* parent = nullptr);

    // Builds the buttons again from the controller.
    void refresh();
    int shownActions() const;

private:
    FlowLayout* _flow;
    std::vector<Subscription> _following;
};

}  // namespace kalvo
