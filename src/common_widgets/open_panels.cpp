#include "common_widgets/open_panels.h"

namespace kalvo {

namespace {

// What an empty slot answers: no panel is ever open.
class NoOpenPanels : public OpenPanels {
public:
    bool any() const override { return false; }
    bool holds(const QString&) const override { return false; }
    void bringToFront(const QString&) override {}
    Subscription follow(std::function<void()>) override { return Subscription(); }
};

Seam<OpenPanels> slot(QStringLiteral("open panels"),
                      [] { return std::shared_ptr<OpenPanels>(std::make_shared<NoOpenPanels>()); });

}  // namespace

Seam<OpenPanels>& openPanelsSeam() { return slot; }

OpenPanels& openPanels() { return slot(); }

}  // namespace kalvo
