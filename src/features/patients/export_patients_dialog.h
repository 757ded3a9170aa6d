// The dialog that shows the chosen patients as plain text for the user to
// select and copy, one line per patient with the ticked fields. It writes
// nothing anywhere itself. The patients are looked up once, when it opens.
#pragma once

#include <QList>
#include <QStringList>

#include "common_widgets/content_dialog.h"
#include "features/patients/patient.h"
#include "features/patients/patient_export.h"

class QCheckBox;
class QPlainTextEdit;

namespace kalvo {

class ExportPatientsDialog : public ContentDialog {
    Q_OBJECT
public:
    ExportPatientsDialog(const QStringList& ids, QWidget* parent);

    const QList<Patient>& selected() const { return _selected; }
    const PatientExportFields& fields() const { return _fields; }
    // The export text for the current fields, built afresh at each read.
    QString exportData() const;

    // Null while no patient resolved.
    QPlainTextEdit* textBox() const { return _text; }
    QList<QCheckBox*> checkBoxes() const { return _boxes; }

private:
    void refill();

    QList<Patient> _selected;
    PatientExportFields _fields;
    QList<QCheckBox*> _boxes;
    QPlainTextEdit* _text = nullptr;
};

}  // namespace kalvo
