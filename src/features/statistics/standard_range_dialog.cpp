/*
 * Shows two calendars in one dialog, for the first and the last day of a range, and answers
 * through a promise. pickRange() returns as soon as the dialog is open; the answer follows when
 * the dialog finishes. The second calendar's earliest day follows the first one's selection, so an
 * accepted range does not run backwards. The calendars lie side by side or stacked, depending on
 * the room measured at opening.
 */
#include "features/statistics/standard_range_dialog.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/dialogs/dialog_styling.h"
#include "common_widgets/popup_placement.h"
#include "features/calendar/starting_day.h"
#include "services/app_state/global_settings_instance.h"
#include "services/localization/date_patterns.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

// The dialog's padding either side of its content.
constexpr int kDialogFrame = 2 * 24;
constexpr int kMostHeight = 756;

// An invalid selected day falls back to today, and either one is then brought inside the allowed
// days. The caller must pass a firstDay no later than lastDay.
QCalendarWidget* calendarOf(const QString& name, QDate selected, QDate firstDay, QDate lastDay, QDate today) {
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(name);
    calendar->setLocale(localeForLanguageCode(locale().s().code()));
    // Weeks start on the clinic's day, as in its calendar and statistics.
    calendar->setFirstDayOfWeek(startingDayFromSetting(globalSettings().get(GlobalSettings::kStartDayOfWeek).value));
    calendar->setDateRange(firstDay, lastDay);
    calendar->setSelectedDate(qBound(firstDay, selected.isValid() ? selected : today, lastDay));
    calendar->setGridVisible(false);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Only marks today in bold; the selection is left alone.
    calendar->setDateTextFormat(today, bold);
    return calendar;
}

// The box is made without a parent; whoever adds it to a layout takes it over, along with the
// body.
QWidget* titled(const QString& title, QWidget* body) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title));
    layout->addWidget(body);
    return box;
}

}  // namespace

Pending<std::optional<PickedRange>> StandardRangeDialog::pickRange(QWidget* context, PickedRange initial,
                                                                   QDate firstDay, QDate lastDay, QDate today) {
    Promise<std::optional<PickedRange>> promise;
    auto* dialog = new ContentDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("rangePickerDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setDialogStyle(dialogStyling(context));
    dialog->setTitle(txt(QStringLiteral("pickRange")));
    auto* first = calendarOf(QStringLiteral("rangeFirstDay"), initial.first, firstDay, lastDay, today);
    auto* last = calendarOf(QStringLiteral("rangeLastDay"), initial.last, firstDay, lastDay, today);
    // Raising the minimum also moves a selection that lies before it: with the last day on 15 May,
    // choosing 20 May as the first makes the last 20 May too. The direct call covers the opening
    // days, the connection every later change.
    last->setMinimumDate(first->selectedDate());
    QObject::connect(first, &QCalendarWidget::selectionChanged, last,
                     [first, last] { last->setMinimumDate(first->selectedDate()); });
    auto* body = new QWidget;
    // A plain QBoxLayout, because its direction may still be turned below.
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight, body);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(titled(txt(QStringLiteral("start")), first));
    row->addWidget(titled(txt(QStringLiteral("end")), last));
    // Side by side when the window has the room for both whole calendars,
    // one over the other when it has not: every day stays on screen.
    const int sideBySide = 2 * first->sizeHint().width() + row->spacing() + kDialogFrame;
    const QRect room = popup_placement::roomOf(context);
    // An empty rectangle gives no width to compare with, so the calendars then stay side by side.
    if (room.isEmpty() || sideBySide <= room.width()) {
        dialog->setMaximumDialogSize(QSize(sideBySide, kMostHeight));
    } else {
        row->setDirection(QBoxLayout::TopToBottom);
        dialog->setMaximumDialogSize(QSize(first->sizeHint().width() + kDialogFrame, kMostHeight));
    }
    dialog->setContent(body);
    dialog->addAction(txt(QStringLiteral("cancel")), QDialog::Rejected, &greyButtonStyle());
    dialog->addAction(txt(QStringLiteral("ok")), QDialog::Accepted);
    // The signal comes for acceptance and rejection alike, so the caller gets an answer either
    // way. The handler holds its own copy of the promise, because pickRange() has returned long
    // before.
    QObject::connect(dialog, &QDialog::finished, dialog, [promise, first, last](int answer) {
        if (answer == QDialog::Accepted)
            promise.resolve(std::optional<PickedRange>(PickedRange{first->selectedDate(), last->selectedDate()}));
        else
            promise.resolve(std::optional<PickedRange>());
    });
    dialog->open();
    return promise.pending();
}

}  // namespace kalvo
