// PatientDetails: the first tab of the patient panel. It edits the panel's
// working copy of the patient: the profile photo, name, birth year (and the
// age it gives), gender, contact details, notes and tags and, for every
// role but "secretary", the medical overview. Every change goes into the
// working copy at once; nothing is saved here. A redraw refreshes the
// controls in place from the working copy.
#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <utility>

#include "features/patients/patient.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kalvo {

class CallIconButton;
class TagInputWidget;

class PatientDetails : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAvatarSize = 100;
    // A birth year lies within this many years before the current one.
    static constexpr int kOldestAge = 150;

    // `patient` is the panel's working copy and outlives the tab;
    // `markModified` tells the panel at once that the copy changed (the
    // photo buttons do, without waiting for the periodic check).
    PatientDetails(Patient& patient, std::function<void()> markModified, QWidget* parent = nullptr);

    // Fills every control again from the working copy.
    void redraw();

    // The photo buttons' actions.
    void uploadPhoto();
    void removePhoto();

    QLineEdit* nameField() const { return _name; }
    QLineEdit* birthYearField() const { return _birth; }
    // Why a birth year typed was not taken.
    QLabel* birthYearMessage() const { return _birthMessage; }
    QComboBox* genderBox() const { return _gender; }
    QLabel* ageLabel() const { return _age; }
    QLineEdit* phoneField() const { return _phone; }
    QPushButton* uploadButton() const { return _upload; }
    QPushButton* removeButton() const { return _remove; }
    // The photo the avatar shows, "" while it shows the person icon.
    QString shownPhoto() const;
    // Null for a secretary, who sees no medical overview.
    QWidget* medicalOverview() const { return _medical; }
    QCheckBox* requiresAntibioticBox() const { return _antibiotic; }
    QCheckBox* smokerBox() const { return _smoker; }
    QCheckBox* pregnantBox() const { return _pregnant; }
    // The medical text boxes in their order: history, alerts, allergies,
    // medications (multi-line), then blood pressure and emergency contact.
    QList<QPlainTextEdit*> medicalTexts() const { return _medicalTexts; }
    QList<QLineEdit*> medicalLines() const { return _medicalLines; }

private:
    QWidget* buildPhotoRow();
    void buildMedicalOverview(QVBoxLayout* column);
    QLineEdit* addLine(QVBoxLayout* column, const QString& key, const QString& objectName, QString Patient::*field);
    QPlainTextEdit* addText(QVBoxLayout* column, const QString& key, const QString& objectName,
                            QString Patient::*field);
    void refreshCallButton();
    void refreshAge();

    Patient& _patient;
    std::function<void()> _markModified;

    class Avatar;
    Avatar* _avatar = nullptr;
    QPushButton* _upload = nullptr;
    QPushButton* _remove = nullptr;
    QLineEdit* _name = nullptr;
    QLineEdit* _birth = nullptr;
    QLabel* _birthMessage = nullptr;
    QComboBox* _gender = nullptr;
    QLabel* _age = nullptr;
    QHBoxLayout* _phoneRow = nullptr;
    CallIconButton* _callButton = nullptr;
    QLineEdit* _phone = nullptr;
    QLineEdit* _email = nullptr;
    QLineEdit* _address = nullptr;
    QPlainTextEdit* _notes = nullptr;
    TagInputWidget* _tags = nullptr;
    QWidget* _medical = nullptr;
    QList<QPlainTextEdit*> _medicalTexts;
    QList<QLineEdit*> _medicalLines;
    // Which text of the working copy each box shows, for the redraw.
    QList<std::pair<QLineEdit*, QString Patient::*>> _lineFields;
    QList<std::pair<QPlainTextEdit*, QString Patient::*>> _textFields;
    QCheckBox* _antibiotic = nullptr;
    QCheckBox* _smoker = nullptr;
    QCheckBox* _pregnant = nullptr;
};

}  // namespace kalvo
