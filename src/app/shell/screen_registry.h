// The screens of the route table by route identifier. Each feature registers
// its screen at start-up; a route without one shows an empty page.
#pragma once

#include <QHash>

#include "app/shell/route.h"

namespace kalvo {

class ScreenRegistry {
public:
    void registerScreen(const QString& identifier, ScreenBuilder builder) { _builders.insert(identifier, builder); }
    ScreenBuilder builderFor(const QString& identifier) const { return _builders.value(identifier); }
    void clear() { _builders.clear(); }

private:
    QHash<QString, ScreenBuilder> _builders;
};

ScreenRegistry& screenRegistry();

}  // namespace kalvo
