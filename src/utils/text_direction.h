// The writing direction of a text of its own, apart from the window it is
// shown in: a Latin name inside a right-to-left window is still read from
// left to right, so it is shaped, cut and ended in that direction, while
// it still starts at the window's leading edge.
#pragma once

#include <QString>
#include <Qt>

namespace kalvo {

// The direction of the text's first letter that has one; a text without
// such a letter (digits, signs, blanks) takes the surrounding direction.
Qt::LayoutDirection ownDirection(const QString& text, Qt::LayoutDirection surrounding);

// The drawing flag that lays the text out in its own direction.
int ownDirectionFlag(const QString& text, Qt::LayoutDirection surrounding);

// The absolute horizontal alignment of the leading edge of a layout in that
// direction: left, or right from right to left.
Qt::Alignment leadingEdge(Qt::LayoutDirection direction);

}  // namespace kalvo
