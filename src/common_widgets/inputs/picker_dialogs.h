// The date and time dialogs the date-time picker opens. Each opens without
// blocking and settles with the chosen value, or with none when dismissed.
// They sit behind the picker dialogs seam; tests install their own.
#pragma once

#include <QDate>
#include <QTime>
#include <memory>
#include <optional>

#include "core/pending.h"
#include "utils/seam.h"

class QWidget;

namespace kalvo {

class PickerDialogs {
public:
    virtual ~PickerDialogs() = default;
    // Only days from `first` to `last` can be chosen.
    virtual Pending<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first, QDate last) = 0;
    virtual Pending<std::optional<QTime>> pickTime(QWidget* context, QTime initial) = 0;
};

// The picker dialogs slot; start-up installs the standard dialogs.
Seam<PickerDialogs>& pickerDialogsSeam();
// The installed dialogs.
PickerDialogs& pickerDialogs();

}  // namespace kalvo
