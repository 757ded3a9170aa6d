// The date and time dialogs the date-time picker opens. Each opens without
// blocking and settles with the chosen value, or with none when dismissed.
// Tests install their own dialogs.
#pragma once

#include <QDate>
#include <QTime>
#include <memory>
#include <optional>

#include "core/pending.h"

class QWidget;

namespace kalvo {

class PickerDialogs {
public:
    virtual ~PickerDialogs() = default;
    // Only days from `first` to `last` can be chosen.
    virtual Pending<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first, QDate last) = 0;
    virtual Pending<std::optional<QTime>> pickTime(QWidget* context, QTime initial) = 0;
};

// The dialogs in use: the standard ones unless a test installed others.
PickerDialogs& pickerDialogs();
// Null restores the standard dialogs.
void setPickerDialogsForTests(std::shared_ptr<PickerDialogs> dialogs);

}  // namespace kalvo
