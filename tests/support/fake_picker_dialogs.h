// Date and time dialogs for tests: each answers at once with the answer the
// test preset (none stands for a dismissed dialog) and remembers how it was
// asked.
#pragma once

#include "common_widgets/inputs/picker_dialogs.h"

namespace kalvo::test {

class RecordingDialogs : public PickerDialogs {
public:
    std::optional<QDate> dateAnswer;
    std::optional<QTime> timeAnswer;
    int dateCalls = 0;
    int timeCalls = 0;
    QDate initialDate, first, last;
    QTime initialTime;

    Pending<std::optional<QDate>> pickDate(QWidget*, QDate initial, QDate f, QDate l) override {
        ++dateCalls;
        initialDate = initial;
        first = f;
        last = l;
        return Pending<std::optional<QDate>>::resolved(dateAnswer);
    }
    Pending<std::optional<QTime>> pickTime(QWidget*, QTime initial) override {
        ++timeCalls;
        initialTime = initial;
        return Pending<std::optional<QTime>>::resolved(timeAnswer);
    }
};

}  // namespace kalvo::test
