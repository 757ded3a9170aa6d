// The writing direction of an interface language.
#pragma once

#include <QString>

namespace kalvo {

enum class Direction { ltr, rtl };

// "Direction.ltr" or "Direction.rtl".
inline QString directionText(Direction direction) {
    return direction == Direction::rtl ? QStringLiteral("Direction.rtl") : QStringLiteral("Direction.ltr");
}

}  // namespace kalvo
