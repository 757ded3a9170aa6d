// Keeps the mouse wheel from changing a box the user has not put the
// keyboard in (a combo box, spin box or date box in a form): over such a
// box the wheel scrolls whatever holds it, as over any other part of the
// form. Once the box has the keyboard the wheel changes its value as usual.
#pragma once

class QWidget;

namespace kalvo {

// Installs the guard on `box`; it lives as long as the box.
void guardWheel(QWidget* box);

}  // namespace kalvo
