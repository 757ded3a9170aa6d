#include "features/calendar/calendar_screen.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <utility>

#include "common_widgets/archive_toggle.h"
#include "common_widgets/feed_follower.h"
#include "common_widgets/store_load_failure.h"
#include "core/current_user.h"
#include "core/settings/local_settings.h"
#include "features/appointments/appointments.h"
#include "features/calendar/calendar_day_index.h"
#include "features/calendar/starting_day.h"
#include "features/calendar/week_agenda_calendar.h"
#include "features/doctors/doctors.h"
#include "features/wiring/record_openers.h"
#include "services/app_state/global_settings_instance.h"
#include "services/localization/localization.h"
#include "utils/clock.h"

namespace kalvo {

namespace {

// The calendar's inputs as the stores hold them now.
WeekAgendaInputs inputsNow(QList<QWidget*> extras) {
    WeekAgendaInputs in;
    in.days = &calendarDays();
    in.extraActions = std::move(extras);
    in.startingDay = startingDayFromSetting(globalSettings().get(GlobalSettings::kStartDayOfWeek).value);
    in.initialDate = clock::nowMs();
    in.onAdd = [](const QDateTime& date) {
        // Only the date: the rest of the new appointment takes the defaults,
        // and its date comes out cut to the minute.
        Appointment::Json preset;
        preset["date"] = date.toMSecsSinceEpoch() / 60000;
        openAppointment(Appointment::fromJson(preset));
    };
    in.onUpdate = [](const Appointment& a) { return appointments().set(a); };
    in.onSelect = [](const Appointment& a) { openAppointment(a); };
    return in;
}

}  // namespace

CalendarScreen::CalendarScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calendarScreen"));
    _doctors = new QComboBox;
    _doctors->setObjectName(QStringLiteral("calendarDoctorFilter"));
    _doctors->setMaximumWidth(200);
    _doctors->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _doctors->setMinimumContentsLength(12);
    connect(_doctors, &QComboBox::activated, this, [this](int index) {
        appointments().doctorFilter.set(_doctors->itemData(index).toString());
    });
    auto* gap = new QWidget;
    gap->setFixedWidth(5);
    _archive = new ArchiveToggle([] { appointments().notify(); });

    _extras = {_doctors, gap, _archive};
    // The days kept since the last visit, brought up to date.
    calendarDays().update();
    _calendar = new WeekAgendaCalendar(inputsNow(_extras), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_calendar);
    // Appointments that could not be read are no empty days.
    showLoadFailureInPlaceOf(_calendar->body(), {StoreLoad::of(appointments())});
    refreshDoctorBox();
    // The calendar was just made from what the stores hold now.
    Appointments& store = appointments();
    follow(this, {store, store.doctorFilter}, [this] { rebuild(); }, {.refreshAtOnce = false});
}

QString CalendarScreen::shortName(const QString& name) {
    if (name.size() <= kNameLimit) return name;
    return name.left(kNameKept) + QStringLiteral("...");
}

void CalendarScreen::rebuild() {
    refreshDoctorBox();
    calendarDays().update();
    _calendar->setInputs(inputsNow(_extras));
}

void CalendarScreen::refreshDoctorBox() {
    const QSignalBlocker block(_doctors);
    _doctors->clear();
    _doctors->addItem(txt(QStringLiteral("allDoctors")), QString());
    doctors().present().forEach([this](const Doctor& d) {
        _doctors->addItem(shortName(d.title()), d.id);
        _doctors->setItemData(_doctors->count() - 1, d.title(), Qt::ToolTipRole);
    });
    // A filter on a doctor who is no longer listed shows no entry.
    _doctors->setCurrentIndex(_doctors->findData(appointments().doctorFilter()));
    _doctors->setEnabled(!(localSettings().doctorsSeeOnlyOwn && currentUserInfo().isDoctor()));
}

}  // namespace kalvo
