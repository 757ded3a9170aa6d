// Names and ids that become one component of a file path. They can arrive
// from LAN peers, so anything that could climb out of its folder is refused.
#pragma once

#include <QString>

namespace kalvo {

// True for a single plain component: not empty, not "." or "..", and free of
// "/", "\", ":" and NUL. Dots inside a name ("x.jpg") are fine.
bool isPlainPathComponent(const QString& component);

// True when `path`, once cleaned, lies strictly inside `folder`.
bool isPathInside(const QString& path, const QString& folder);

}  // namespace kalvo
