// The pieces the receipt and lab-order tabs lay out their forms with: a
// field's label above its control, the placeholder of a key, the inline
// message shown under a control while its rule fails, the notes box and
// the date field.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace kalvo {
class DateTimePicker;
}

namespace kalvo::record_form {

// The gap after each element of the form.
inline constexpr int kGap = 10;
// Between a control and its message.
inline constexpr int kMessageGap = 4;

// The key's text and "...".
QString placeholder(const QString& key);
// `label` and ":" above `control`, then `message` (if any) under it.
QWidget* field(const QString& label, QWidget* control, QLabel* message = nullptr);
// The text of `key` in red (the darkest in the light theme, one that reads
// on the dark theme's surfaces in the dark), hidden until the owner shows
// it; named after the key.
QLabel* message(const QString& key);
// A multi-line box whose every change goes to `onChange`.
QPlainTextEdit* notes(const QString& key, const QString& labelKey, const QString& text,
                      std::function<void(const QString&)> onChange);
// The record's day, shown day first ("dd/MM/yyyy") whatever the date-format
// setting, with the "changeDate" button.
DateTimePicker* datePicker(const QString& key, const QDateTime& value, std::function<void(const QDateTime&)> onChange);

}  // namespace kalvo::record_form
