#include "common_widgets/open_panels.h"

#include <utility>

#include "utils/logger.h"

namespace kalvo {

namespace {

// What an empty slot answers: no panel is ever open.
class NoOpenPanels : public OpenPanels {
public:
    bool any() const override { return false; }
    bool holds(const QString&) const override { return false; }
    Subscription follow(std::function<void()>) override { return Subscription(); }
};

struct Slot {
    std::shared_ptr<OpenPanels> installed;
    bool reported = false;
};

Slot& slot() {
    static Slot s;
    return s;
}

}  // namespace

OpenPanels& openPanels() {
    Slot& s = slot();
    if (s.installed) return *s.installed;
    if (!s.reported) {
        s.reported = true;
        logger(QStringLiteral("Nothing is installed for the open panels: the data tables see no panel open and "
                              "do not follow the panel stack"));
    }
    static NoOpenPanels none;
    return none;
}

std::shared_ptr<OpenPanels> installOpenPanels(std::shared_ptr<OpenPanels> panels) {
    Slot& s = slot();
    s.reported = false;
    return std::exchange(s.installed, std::move(panels));
}

}  // namespace kalvo
