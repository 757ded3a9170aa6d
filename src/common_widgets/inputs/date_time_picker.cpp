/*
 * Shows a date or time as text and turns a left click into a picker dialog. pick() opens the
 * dialog through pickerDialogs() without blocking, and its continuation passes the outcome to
 * take(), which informs the owner and then updates the value and the text. A dismissed dialog
 * takes the same path with a fallback value.
 */
#include "common_widgets/inputs/date_time_picker.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include "common_widgets/acrylic_button.h"
#include "common_widgets/inputs/picker_dialogs.h"
#include "common_widgets/txt.h"
#include "services/localization/date_patterns.h"
#include "utils/clock.h"

namespace kalvo {

// _value is read from _parameters after the move, which works because _parameters is declared
// first; swapping the two members would break it.
DateTimePicker::DateTimePicker(Parameters parameters, QWidget* parent)
    : QFrame(parent), _parameters(std::move(parameters)), _value(_parameters.value) {
    if (!_parameters.key.isEmpty()) setObjectName(_parameters.key);
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    _text = new Txt(formatDatePattern(_value, _parameters.format), this);
    _text->setObjectName(QStringLiteral("dateTimePickerText"));
    _text->setMaxLines(1);
    layout->addWidget(_text);
    layout->addStretch(1);
    _button = new AcrylicButton(_parameters.buttonIcon, _parameters.buttonText, [this] { pick(); }, 1, this);
    layout->addWidget(_button);
}

QString DateTimePicker::shownText() const { return _text->text(); }

void DateTimePicker::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes Qt deliver the matching release here; an ignored press would go on
    // to the parent.
    if (event->button() == Qt::LeftButton) event->accept();
    else QFrame::mousePressEvent(event);
}

void DateTimePicker::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the control calls the click off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) pick();
}

Pending<void> DateTimePicker::pick() {
    if (_parameters.pickTime) {
        // Seconds are dropped here, so dismissing the dialog on 14:35:20 still reports 14:35:00.
        const QTime initial(_value.time().hour(), _value.time().minute());
        return pickerDialogs().pickTime(this, initial).then(this, [this, initial](const std::optional<QTime>& chosen) {
            const QTime time = chosen.value_or(initial);
            take(QDateTime(_value.date(), QTime(time.hour(), time.minute())));
        });
    }
    // The range is centred on the click, not on the value.
    const QDate today = clock::now().date();
    // 9999 days is a little over 27 years in each direction.
    return pickerDialogs()
        .pickDate(this, _value.date(), today.addDays(-kRangeDays), today.addDays(kRangeDays))
        .then(this, [this](const std::optional<QDate>& chosen) {
            // A picked day is that local day at midnight.
            take(chosen ? QDateTime(*chosen, QTime(0, 0)) : _value);
        });
}

void DateTimePicker::take(const QDateTime& value) {
    // The owner sees the result before the control shows it.
    if (_parameters.onChange) _parameters.onChange(value);
    // Until this assignment value() returns the earlier value, also when onChange asks for it.
    _value = value;
    _text->setText(formatDatePattern(_value, _parameters.format));
}

}  // namespace kalvo
