// Our reader of SVG path data ("M1,2c-.22-1.83 ...") into a fillable path.
#pragma once

#include <QPainterPath>
#include <QStringView>
#include <stdexcept>

namespace kalvo {

// Thrown for path data that breaks the grammar; the message names the offset.
class SvgPathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the moveto, lineto (also horizontal and vertical), cubic and smooth
// cubic curve and closepath commands in absolute and relative form, with
// implicit repetition of a command's argument groups. Numbers need no
// separator where a sign or a second decimal point starts the next one.
// The result is filled with the non-zero winding rule. Empty data gives an
// empty path.
QPainterPath parseSvgPathData(QStringView data);

}  // namespace kalvo
