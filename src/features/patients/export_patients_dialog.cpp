/*
 * Turns a list of patient ids into text that can be read and copied from a box. The constructor
 * looks up the patients and builds either a warning, when there are none, or a checkbox for each
 * field and the text box. Each checkbox writes its flag in _fields and calls refill(), which has
 * exportData() make the text anew from _selected and _fields.
 */
#include "features/patients/export_patients_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "common_widgets/dialogs/close_button_in_dialog.h"
#include "common_widgets/dialogs/dialog_styling.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/icons.h"
#include "common_widgets/info_bar.h"
#include "features/patients/patients.h"
#include "services/localization/localization.h"

namespace kalvo {

ExportPatientsDialog::ExportPatientsDialog(const QStringList& ids, QWidget* parent) : ContentDialog(parent) {
    setObjectName(QStringLiteral("exportPatientsDialog"));
    const ContentDialogStyle style = dialogStyling(parent);
    setDialogStyle(style);
    setMaximumDialogSize(QSize(368, 756));
    // Ids for which no patient is found are left out, so a list of ids can still end in the
    // warning below.
    for (const QString& id : ids) {
        if (auto patient = patients().get(id)) _selected << *patient;
    }

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The title row carries its own close button, so the frame's title stays empty.
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(txt(QStringLiteral("exportSelected")), content);
    title->setObjectName(QStringLiteral("exportTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(qRound(style.titleSize));
    titleFont.setWeight(static_cast<QFont::Weight>(style.titleWeight));
    title->setFont(titleFont);
    titleRow->addWidget(title, 1);
    auto* close = new QToolButton(content);
    close->setObjectName(QStringLiteral("exportCloseIcon"));
    close->setIcon(Icons::icon(QStringLiteral("dismiss")));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { closeWith(QDialog::Rejected); });
    titleRow->addWidget(close);
    layout->addLayout(titleRow);
    layout->addSpacing(10);

    if (_selected.isEmpty()) {
        auto* bar = new InfoBar(content);
        bar->setObjectName(QStringLiteral("exportNoPatients"));
        bar->setSeverity(InfoBar::Severity::warning);
        bar->setTitle(txt(QStringLiteral("noPatientsSelected")));
        layout->addWidget(bar);
    } else {
        auto* boxes = new QWidget(content);
        auto* flow = new FlowLayout(boxes, 10, 10);
        flow->setContentsMargins(0, 0, 0, 0);
        // Ties each caption to its flag by a pointer to member, so one loop builds and connects
        // all boxes. The order here is the order on screen.
        const std::pair<const char*, bool PatientExportFields::*> choices[] = {
            {"name", &PatientExportFields::name},
            {"phone", &PatientExportFields::phone},
            {"age", &PatientExportFields::age},
            {"gender", &PatientExportFields::gender},
            {"total payments", &PatientExportFields::totalPayments},
        };
        for (const auto& [key, flag] : choices) {
            auto* box = new QCheckBox(txt(QString::fromLatin1(key)), boxes);
            // The spaces are replaced only in the object name: "total payments" gives
            // export_total_payments, while the translation key keeps its space.
            box->setObjectName(QStringLiteral("export_") + QString::fromLatin1(key).replace(' ', '_'));
            // Set before the signal is connected, so the starting state does not call refill()
            // while the text box has yet to be made.
            box->setChecked(_fields.*flag);
            // "flag = flag" makes a copy for the lambda; a structured binding cannot be captured
            // by its plain name before C++20.
            connect(box, &QCheckBox::toggled, this, [this, flag = flag](bool on) {
                _fields.*flag = on;
                refill();
            });
            flow->addWidget(box);
            _boxes << box;
        }
        layout->addWidget(boxes);
        layout->addSpacing(10);
        _text = new QPlainTextEdit(content);
        _text->setObjectName(QStringLiteral("exportText"));
        _text->setFixedHeight(200);
        _text->setPlaceholderText(QStringLiteral("no data"));
        layout->addWidget(_text);
        // The first fill, needed because no checkbox has sent a signal yet.
        refill();
    }
    setContent(content);
    addActionWidget(new CloseButtonInDialog(QStringLiteral("close")));
}

// Made from the patients and the flags, not read from the box, so neither the user's edits nor the
// added blank lines are in it.
QString ExportPatientsDialog::exportData() const { return patientExportText(_selected, _fields); }

// Without patients no text box is built, hence the check. Doubling the line breaks affects only
// the display: "A\nB" is shown as "A\n\nB".
void ExportPatientsDialog::refill() {
    if (!_text) return;
    // A blank line between two patients on screen; edits in the box are dropped.
    QString shown = exportData();
    shown.replace(QLatin1Char('\n'), QStringLiteral("\n\n"));
    _text->setPlainText(shown);
}

}  // namespace kalvo
