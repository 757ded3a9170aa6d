// The inline message a form shows under a control while the control's rule
// fails: the key's text in the darkest red, 12 points, medium weight,
// hidden until its owner shows it. Every form's messages are made here.
#pragma once

#include <QString>

class QLabel;

namespace kalvo {

// Named after the key.
QLabel* validationMessage(const QString& key);

}  // namespace kalvo
