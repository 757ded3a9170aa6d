// The look of a field in the appointment panel's tabs: the label (the key's
// text and ":") above the control, then a 10-pixel gap.
#pragma once

#include <QString>

class QPlainTextEdit;
class QVBoxLayout;
class QWidget;

namespace kalvo::appointment_form {

constexpr int kGap = 10;

// Adds the labelled field to `column` and returns the field's box.
QWidget* addField(QVBoxLayout* column, const QString& labelKey, QWidget* control);
// The key's text and "...".
QString placeholderOf(const QString& key);
// A multi-line notes box with the key's placeholder and a 7-pixel inner padding.
QPlainTextEdit* notesBox(const QString& objectName, const QString& placeholderKey, const QString& text);

}  // namespace kalvo::appointment_form
