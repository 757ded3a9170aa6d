// A plain text drawn in a rectangle as QPainter::drawText(rect, flags, text)
// draws it, from a layout kept for the painter's font, the flags, the
// rectangle's size and the text: drawText lays the text out and shapes it
// at every painting, and a list paints the same captions, dates and amounts
// at each scroll. The glyphs are drawn by the painter as drawText draws
// them. A text the kept layouts do not cover (wrapped, elided, justified,
// with tabs or mnemonics, in an underlined font) is drawn by drawText.
#pragma once

#include <QRect>
#include <QString>

class QPainter;

namespace kalvo {

void drawKeptText(QPainter& painter, const QRect& rect, int flags, const QString& text);

}  // namespace kalvo
