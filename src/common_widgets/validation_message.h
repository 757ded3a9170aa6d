// The inline message a form shows under a control while the control's rule
// fails: the key's text in the theme's message red
// (the darkest red in the light theme, one that reads on the dark theme's
// surfaces in the dark), 12 points, medium weight,
// hidden until its owner shows it. Every form's messages are made here.
#pragma once

#include <QString>

class QLabel;

namespace kalvo {

// Named after the key.
QLabel* validationMessage(const QString& key);

}  // namespace kalvo
