/*
 * Builds the form for a doctor's name, e-mail address and duty days. Each input is filled from the
 * working record once, then writes every change straight back into it. Nothing flows the other way
 * afterwards: a change made to the record elsewhere does not show in the inputs.
 */
#include "features/doctors/doctor_details_tab.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common_widgets/inputs/tag_input_widget.h"
#include "features/doctors/doctor.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

// The label above a field, then the field, then the gap before the next.
void addField(QVBoxLayout* column, const QString& labelKey, QWidget* field) {
    auto* label = new QLabel(txt(labelKey) + QLatin1Char(':'));
    label->setObjectName(labelKey + QStringLiteral("Label"));
    // The label and the field are made without a parent. The column is already installed on the
    // tab, so adding them makes the tab their owner.
    column->addWidget(label);
    column->addSpacing(4);
    column->addWidget(field);
    column->addSpacing(10);
}

QLineEdit* textBox(const QString& key, const QString& labelKey, const QString& text) {
    auto* edit = new QLineEdit(text);
    edit->setObjectName(key);
    edit->setPlaceholderText(txt(labelKey) + QStringLiteral("..."));
    return edit;
}

// The value is the day's fixed key, which the record keeps; only the text shown is translated. The
// stored days therefore do not depend on the interface language.
TagInputItem dayItem(const QString& day) { return TagInputItem{day, txt(day)}; }

}  // namespace

DoctorDetailsTab::DoctorDetailsTab(Doctor& doctor, QWidget* parent) : QWidget(parent), _doctor(doctor) {
    setObjectName(QStringLiteral("doctorDetails"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _name = textBox(QStringLiteral("fieldDoctorName"), QStringLiteral("doctorName"), _doctor.title());
    // Connected after the box has its text, so filling it does not write to the record.
    // textChanged also reports text set by code, which textEdited would not.
    connect(_name, &QLineEdit::textChanged, this, [this](const QString& text) { _doctor.setTitle(text); });
    addField(column, QStringLiteral("doctorName"), _name);

    _email = textBox(QStringLiteral("fieldDoctorEmail"), QStringLiteral("doctorEmail"), _doctor.email);
    connect(_email, &QLineEdit::textChanged, this, [this](const QString& text) { _doctor.email = text; });
    addField(column, QStringLiteral("doctorEmail"), _email);

    TagInputWidget::Parameters days;
    for (const QString& day : allDays()) days.suggestions << dayItem(day);
    // as_const keeps the loop from detaching, and so copying, the record's shared list.
    for (const QString& day : std::as_const(_doctor.dutyDays)) days.initialTags << dayItem(day);
    days.strict = true;
    // One for each day in allDays().
    days.limit = 7;
    days.onChanged = [this](const TagInputItems& chips) {
        QStringList chosen;
        for (const TagInputItem& chip : chips)
            if (!chip.value.isEmpty()) chosen << chip.value;
        // Replaces the whole list, in the order of the chips rather than of the week. Removing the
        // last chip leaves it empty.
        _doctor.dutyDays = chosen;
    };
    _dutyDays = new TagInputWidget(std::move(days));
    _dutyDays->setObjectName(QStringLiteral("fieldDutyDays"));
    addField(column, QStringLiteral("dutyDays"), _dutyDays);

    column->addStretch(1);
}

}  // namespace kalvo
