/*
 * Joins a name box and a phone box so that a known name fills in its number, and keeps a call
 * button that matches the phone text. A name change goes to the owner, then to the lookup; a
 * number found there is set on the phone box, whose own change signal tells the owner and renews
 * the button. The owner thus learns of a filled-in number just as of a typed one.
 */
#include "features/dated_forms/contact_fields.h"

#include <QHBoxLayout>
#include <QLabel>

#include "common_widgets/call_icon_button.h"
#include "features/dated_forms/record_form.h"
#include "features/dated_forms/suggest_box.h"
#include "services/localization/localization.h"

namespace kalvo {

ContactFields::ContactFields(Parameters parameters, QWidget* parent)
    : QWidget(parent), _parameters(std::move(parameters)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(record_form::kGap);

    _name = new SuggestBox(_parameters.nameKey, _parameters.name, _parameters.names);
    _name->setPlaceholderText(record_form::placeholder(_parameters.nameLabelKey));
    // Made before the field is put together, because the field places it; left null, the field has
    // no message row.
    if (!_parameters.nameMessageKey.isEmpty()) _nameMessage = record_form::message(_parameters.nameMessageKey);
    row->addWidget(record_form::field(txt(_parameters.nameLabelKey), _name, _nameMessage), 1, Qt::AlignTop);

    auto* phoneBox = new QWidget;
    _phoneRow = new QHBoxLayout(phoneBox);
    _phoneRow->setContentsMargins(0, 0, 0, 0);
    _phoneRow->setSpacing(4);
    _phone = new SuggestBox(QStringLiteral("fieldLabworkPhoneNumber"), _parameters.phone, _parameters.phones,
                            phoneBox);
    _phone->setPlaceholderText(record_form::placeholder(QStringLiteral("phone")));
    _phoneRow->addWidget(_phone, 1);
    row->addWidget(record_form::field(txt(QStringLiteral("phone")), phoneBox), 1, Qt::AlignTop);
    // Gives the opening number its button. The signals are connected only afterwards, so building
    // the form reports no change to the owner.
    refreshCallButton();

    connect(_phone, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (_parameters.onPhoneChanged) _parameters.onPhoneChanged(text);
        refreshCallButton();
    });
    connect(_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (_parameters.onNameChanged) _parameters.onNameChanged(text);
        if (!_parameters.phoneOf) return;
        // No earlier record of that name: the phone stays as it is.
        if (const std::optional<QString> number = _parameters.phoneOf(text)) _phone->setText(*number);
    });
}

void ContactFields::refreshCallButton() {
    // A button is built for one number, so another number needs a new button; a pointer taken from
    // callButton() does not outlive such a change.
    if (_callButton && _callButton->phoneNumber() == _phone->text()) return;
    delete _callButton;
    _callButton = new CallIconButton(_phone->text(), _phone->parentWidget());
    _phoneRow->addWidget(_callButton);
}

}  // namespace kalvo
