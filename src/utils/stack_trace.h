// The call stack at the point of a caught failure, for the trace record that
// follows a logged error.
#pragma once

#include <QString>

namespace kalvo {

// One frame per line, innermost first, without this function's own frame.
QString currentStackTrace();

}  // namespace kalvo
