// Text drawn from a kept picture of it: QPainter::drawText lays a text out
// (itemises, shapes and breaks it into lines) at every painting, and the
// captions, amounts and names of a list of cards recur on every card. The
// picture is the text drawn by drawText itself, in the painter's font,
// colour and direction, into a transparent rectangle of the size given,
// and copied where the text goes. A painter that is scaled, turned, faded,
// not composing over, painting an opaque background or letting the text
// run out of its rectangle draws the text directly.
#pragma once

#include <QRect>
#include <QString>

class QPainter;

namespace kalvo {

// As painter.drawText(rect, flags, text), in the painter's pen colour.
void drawKeptText(QPainter& painter, const QRect& rect, int flags, const QString& text);

}  // namespace kalvo
