// The menu that lists every open panel, newest first, to bring one to the
// front. Moving the pointer away closes it.
#pragma once

#include <QMenu>
#include <memory>

namespace kalvo {

class Panel;

class PanelSwitcher : public QMenu {
    Q_OBJECT
public:
    // Lists routes().panels() by creation time, newest first; `current` is
    // the panel of the view that opened it.
    PanelSwitcher(const std::shared_ptr<Panel>& current, QWidget* parent);

    // The text of a panel's item.
    static QString itemText(const Panel& panel);

protected:
    void leaveEvent(QEvent* event) override;
};

}  // namespace kalvo
