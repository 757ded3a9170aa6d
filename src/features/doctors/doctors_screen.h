// DoctorsScreen: the clinic's doctors in the data table, with the pills of
// their upcoming and past appointments. The command bar adds a doctor or
// archives the selected ones; each row's menu starts an appointment with
// the doctor or writes the doctor an e-mail. It keeps no state of its own:
// the table is handed the shown doctors again after every change of the
// doctors or of the appointments their pills count.
#pragma once

#include <QWidget>

#include "common_widgets/kept_screen.h"

namespace kalvo {

class Appointments;
class DataTable;
class Doctors;

class DoctorsScreen : public QWidget, public KeptScreen {
    Q_OBJECT
public:
    // Over the program's stores.
    explicit DoctorsScreen(QWidget* parent = nullptr);
    // Both stores outlive the screen.
    DoctorsScreen(Doctors& doctors, Appointments& appointments, QWidget* parent = nullptr);

    DataTable* table() const { return _table; }
    void showAsNew() override;

    // The row-menu actions, with the row's doctor id.
    void addAppointment(const QString& doctorId) const;
    void emailDoctor(const QString& doctorId) const;

private:
    Doctors& _doctors;
    DataTable* _table;
};

}  // namespace kalvo
