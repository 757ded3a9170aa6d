// PatientsScreen: the clinic's patients that the current user may see, in
// the shared data table. Its command bar adds a patient, archives the
// selected ones and exports them; each row's menu adds an appointment for
// the patient or calls them. A row opens the patient's panel. The list
// follows the patients, the appointments (the pills count visits and
// payments) and this computer's settings (doctors may see only their own);
// a table that could not be read shows why.
#pragma once

#include <QWidget>

#include "common_widgets/kept_screen.h"

namespace kalvo {

class DataTable;

class PatientsScreen : public QWidget, public KeptScreen {
    Q_OBJECT
public:
    explicit PatientsScreen(QWidget* parent = nullptr);

    DataTable* table() const { return _table; }
    void showAsNew() override;

    // The row-menu and command-bar actions, as the table calls them.
    void addAppointment(const QString& patientId);
    void callPatient(const QString& patientId);
    void exportSelected(const QStringList& ids);

private:
    DataTable* _table;
};

}  // namespace kalvo
