/*
 * Holds hidden screens between visits: put() accepts only a KeptScreen, and take() hands a
 * matching one back while clearing out those that no longer fit.
 */
#include "app/shell/screen_shelf.h"

#include <algorithm>

#include "common_widgets/kept_screen.h"

namespace kalvo {

ScreenShelf::~ScreenShelf() {
    for (const Kept& kept : _kept) delete kept.screen.data();
}

QWidget* ScreenShelf::take(const ScreenKey& key) {
    QWidget* found = nullptr;
    std::erase_if(_kept, [&](const Kept& kept) {
        // The screen was destroyed elsewhere, so only its empty entry goes.
        if (!kept.screen) return true;
        // Tested before staleness, because an exact match shares the identifier and would
        // otherwise be deleted.
        if (kept.key == key) {
            found = kept.screen.data();
            return true;
        }
        const bool stale = kept.key.language != key.language || kept.key.dark != key.dark ||
                           kept.key.identifier == key.identifier;
        if (stale) delete kept.screen.data();
        return stale;
    });
    // The cast succeeds because put() shelves nothing but KeptScreen widgets.
    if (found) dynamic_cast<KeptScreen*>(found)->showAsNew();
    return found;
}

void ScreenShelf::put(QWidget* screen, const ScreenKey& key) {
    if (!screen) return;
    if (!dynamic_cast<KeptScreen*>(screen)) {
        delete screen;
        return;
    }
    screen->hide();
    _kept.push_back({key, screen});
}

int ScreenShelf::size() const {
    return int(std::count_if(_kept.begin(), _kept.end(), [](const Kept& kept) { return !kept.screen.isNull(); }));
}

}  // namespace kalvo
