// A stable short name for a picked file path.
#pragma once

#include <QString>

namespace kalvo {

// "h" followed by 16 characters of a-z and 0-9; the same text always gives
// the same name.
QString simpleHash(const QString& text);

}  // namespace kalvo
