/*
 * Builds a row with an add button and the archive switch. A click makes a fresh appointment from
 * the ids the footer was constructed with and passes it to openAppointment; this code itself saves
 * nothing.
 */
#include "features/appointments/appointments_list_footer.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "common_widgets/archive_toggle.h"
#include "common_widgets/button_styles.h"
#include "common_widgets/icons.h"
#include "features/wiring/record_openers.h"
#include "services/localization/localization.h"

namespace kalvo {

AppointmentsListFooter::AppointmentsListFooter(std::optional<QString> patientID, std::optional<QString> doctorID,
                                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("appointmentsListFooter"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    _add = new QPushButton(Icons::icon(QStringLiteral("add"), Qt::white),
                           QStringLiteral("  ") + txt(QStringLiteral("addAppointment")), this);
    _add->setObjectName(QStringLiteral("addAppointmentButton"));
    applyButtonStyle(_add, filledButtonStyle());
    // The ids are captured by copy because the click comes after the constructor and its
    // parameters are gone.
    connect(_add, &QPushButton::clicked, this,
            [patientID, doctorID] { openAppointment(newAppointment(patientID, doctorID)); });
    layout->addWidget(_add);
    layout->addStretch(1);
    layout->addWidget(new ArchiveToggle({}, this));
}

Appointment AppointmentsListFooter::newAppointment(const std::optional<QString>& patientID,
                                                   const std::optional<QString>& doctorID) {
    // Only the ids that were given become keys; everything else is left for fromJson to fill. The
    // doctor goes in as a list of one, so "d1" becomes ["d1"].
    Model::Json map = Model::Json::object();
    if (patientID) map["patientID"] = patientID->toStdString();
    if (doctorID) map["operatorsIDs"] = Model::Json::array({doctorID->toStdString()});
    return Appointment::fromJson(map);
}

}  // namespace kalvo
