// DoctorDetailsTab: the first tab of a doctor's panel: the name, the e-mail
// address and the duty days, each written into the panel's working record
// at every change. It shows no validation messages: the store's refusal
// reaches the user through the panel's Save.
#pragma once

#include <QWidget>

class QLineEdit;

namespace kalvo {

class Doctor;
class TagInputWidget;

class DoctorDetailsTab : public QWidget {
    Q_OBJECT
public:
    // The panel owns `doctor` and outlives the tab.
    explicit DoctorDetailsTab(Doctor& doctor, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return _name; }
    QLineEdit* emailField() const { return _email; }
    TagInputWidget* dutyDaysField() const { return _dutyDays; }

private:
    Doctor& _doctor;
    QLineEdit* _name;
    QLineEdit* _email;
    TagInputWidget* _dutyDays;
};

}  // namespace kalvo
