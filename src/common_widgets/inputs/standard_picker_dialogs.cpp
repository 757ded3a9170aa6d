/*
 * Implements the date and time pickers as content dialogs around a Qt calendar and a Qt time
 * editor. Both methods take a shell with cancel and ok from makeDialog(), put their editor in it,
 * connect the answer and open it without blocking. The promise settles when the dialog finishes,
 * with the editor's value on Accepted and with no value otherwise.
 */
#include "common_widgets/inputs/standard_picker_dialogs.h"

#include <QCalendarWidget>
#include <QTimeEdit>

#include "common_widgets/button_styles.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/dialogs/dialog_styling.h"
#include "services/localization/date_patterns.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

Seam<PickerDialogs> slot(QStringLiteral("picker dialogs"),
                         [] { return std::shared_ptr<PickerDialogs>(std::make_shared<StandardPickerDialogs>()); });

// Returns a dialog that is not open yet and has no content; the caller adds both. It deletes
// itself on closing, so it must not be used after that.
ContentDialog* makeDialog(QWidget* context) {
    auto* dialog = new ContentDialog(context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setDialogStyle(dialogStyling(context));
    dialog->addAction(txt(QStringLiteral("cancel")), QDialog::Rejected, &greyButtonStyle());
    dialog->addAction(txt(QStringLiteral("ok")), QDialog::Accepted);
    return dialog;
}

// Follows the language chosen in the application, which may differ from the system's.
QLocale interfaceLocale() { return localeForLanguageCode(locale().s().code()); }

}  // namespace

Seam<PickerDialogs>& pickerDialogsSeam() { return slot; }

PickerDialogs& pickerDialogs() { return slot(); }

Pending<std::optional<QDate>> StandardPickerDialogs::pickDate(QWidget* context, QDate initial, QDate first,
                                                              QDate last) {
    Promise<std::optional<QDate>> promise;
    ContentDialog* dialog = makeDialog(context);
    dialog->setObjectName(QStringLiteral("datePickerDialog"));
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setLocale(interfaceLocale());
    // Has to come after setLocale(), because a locale change resets the calendar to that locale's
    // own first weekday. Without the callback the locale's weekday stays.
    if (_firstDayOfWeek) calendar->setFirstDayOfWeek(_firstDayOfWeek());
    calendar->setDateRange(first, last);
    // A value outside the range opens on the nearest end: with `first` at 1 January 2000, an
    // initial day in 1990 selects 1 January 2000.
    calendar->setSelectedDate(qBound(first, initial, last));
    dialog->setContent(calendar);
    // Double-clicking a day or pressing Enter on it accepts the dialog without a click on ok.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog,
                     [dialog] { dialog->closeWith(QDialog::Accepted); });
    // Resolving on dismissal matters: DateTimePicker reports a value to its owner after a
    // cancelled dialog too, and does so from this answer.
    QObject::connect(dialog, &QDialog::finished, dialog, [promise, calendar](int answer) {
        if (answer == QDialog::Accepted)
            promise.resolve(std::optional<QDate>(calendar->selectedDate()));
        else
            promise.resolve(std::optional<QDate>());
    });
    dialog->open();
    return promise.pending();
}

Pending<std::optional<QTime>> StandardPickerDialogs::pickTime(QWidget* context, QTime initial) {
    Promise<std::optional<QTime>> promise;
    ContentDialog* dialog = makeDialog(context);
    dialog->setObjectName(QStringLiteral("timePickerDialog"));
    auto* edit = new QTimeEdit(initial);
    edit->setObjectName(QStringLiteral("timePickerEdit"));
    edit->setLocale(interfaceLocale());
    // With AP the hours run on the 12-hour clock, so 14:35 appears as 02:35 PM in English;
    // edit->time() still returns 14:35.
    edit->setDisplayFormat(QStringLiteral("hh:mm AP"));
    dialog->setContent(edit);
    // The editor is read while the dialog is finishing, before the deferred deletion takes both
    // away.
    QObject::connect(dialog, &QDialog::finished, dialog, [promise, edit](int answer) {
        if (answer == QDialog::Accepted)
            promise.resolve(std::optional<QTime>(edit->time()));
        else
            promise.resolve(std::optional<QTime>());
    });
    dialog->open();
    return promise.pending();
}

}  // namespace kalvo
