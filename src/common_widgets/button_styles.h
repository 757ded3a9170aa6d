// The three shared button styles and the one way of putting a style on a
// button.
#pragma once

#include <QColor>

class QAbstractButton;

namespace kalvo {

struct ButtonStyle {
    QColor background;
    QColor foreground = Qt::white;
    qreal fontSize = 0;  // 0 keeps the button's font size
    int radius = 4;

    ButtonStyle withBackground(const QColor& color) const {
        ButtonStyle s = *this;
        s.background = color;
        return s;
    }
    ButtonStyle withFontSize(qreal size) const {
        ButtonStyle s = *this;
        s.fontSize = size;
        return s;
    }
};

// Neutral dark grey with white text; one style for the whole run, whose
// grey is the theme's (a lighter one in the dark theme).
const ButtonStyle& greyButtonStyle();
// The red accent with white text; one style for the whole run.
const ButtonStyle& dangerButtonStyle();
// Orange-red filled style; a new style at every call.
ButtonStyle filledButtonStyle();
// The theme's accent with its text colour: the filled look of a primary
// action; a new style at every call, so it follows the theme.
ButtonStyle accentButtonStyle();

// Gives the button the style's colours, with lighter hover and darker
// pressed shades and a faded disabled state (fainter text in the dark
// theme, where half-white text still reads as enabled).
void applyButtonStyle(QAbstractButton* button, const ButtonStyle& style);

}  // namespace kalvo
