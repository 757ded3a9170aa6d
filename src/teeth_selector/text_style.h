// A text style handed to a control: the font and the colour of its text.
#pragma once

#include <QColor>
#include <QFont>

namespace kalvo {

struct TextStyle {
    QFont font;
    QColor color = Qt::black;
};

}  // namespace kalvo
