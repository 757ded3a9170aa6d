/*
 * Puts a labelled number box and a checkbox on one line and passes their changes to the owner's
 * callbacks. The checkbox does not change its own wording when toggled: the owner updates its
 * record and then calls showPaid.
 */
#include "features/dated_forms/paid_amount_row.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "features/dated_forms/amount_box.h"
#include "features/dated_forms/record_form.h"
#include "services/app_state/global_settings_instance.h"
#include "services/localization/localization.h"

namespace kalvo {

PaidAmountRow::PaidAmountRow(Parameters parameters, QWidget* parent)
    : QWidget(parent), _unpaidTextKey(parameters.unpaidTextKey) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(record_form::kGap);
    _amount = new AmountBox(parameters.amountKey, parameters.amount, std::move(parameters.onAmountChanged));
    if (!parameters.messageKey.isEmpty()) _message = record_form::message(parameters.messageKey);
    // Read once while building, so a row already open keeps the currency it started with.
    const QString currency = globalSettings().get(GlobalSettings::kCurrency).value;
    const QString label = txt(parameters.labelKey) + QLatin1Char(' ') + currency;
    line->addWidget(record_form::field(label, _amount, _message), 1, Qt::AlignTop);

    _paid = new QCheckBox;
    _paid->setObjectName(parameters.paidKey);
    _paid->setChecked(parameters.paid);
    // Connected after the first setChecked, which would otherwise report the opening state as a
    // change.
    connect(_paid, &QCheckBox::toggled, this, [onChanged = std::move(parameters.onPaidChanged)](bool on) {
        if (onChanged) onChanged(on);
    });
    // Level with the number box, below its label.
    auto* paidColumn = new QVBoxLayout;
    paidColumn->setSpacing(0);
    // A throwaway label measures the height of the text above the number box. The 4 repeats the
    // spacing that record_form::field puts below its label, so the two must change together: a
    // label 17 px high puts the checkbox 21 px down.
    paidColumn->addSpacing(QLabel(label).sizeHint().height() + 4);
    paidColumn->addWidget(_paid, 0, Qt::AlignVCenter);
    paidColumn->addStretch(1);
    line->addLayout(paidColumn);
    showPaid(parameters.paid);
}

void PaidAmountRow::showPaid(bool paid) { _paid->setText(txt(paid ? QStringLiteral("paid") : _unpaidTextKey)); }

}  // namespace kalvo
