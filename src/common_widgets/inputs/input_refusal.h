// A control whose text cannot be stored as it stands says so, with the
// sentence that tells why; an editing panel's Save refuses with that
// sentence while any control of its tab says so. The control takes it
// back once its text can be stored again.
#pragma once

#include <QString>

class QWidget;

namespace kalvo::input_refusal {

// An empty sentence takes the refusal back.
void set(QWidget* control, const QString& sentence);
// The sentence of the first control in `root` (itself included) that
// refuses, in the order of the widget tree; empty when none does.
QString firstIn(const QWidget* root);

}  // namespace kalvo::input_refusal
