// The openers of new-record panels that the keyboard shortcuts call. The
// screens of each record kind install theirs at start-up; an empty opener
// does nothing. An opener brings an already open panel for a new record of
// its kind to the front instead of opening another.
#pragma once

#include <functional>

namespace kalvo {

struct RecordOpeners {
    std::function<void()> openNewDoctor;
    std::function<void()> openNewPatient;
    std::function<void()> openNewAppointment;
};

RecordOpeners& recordOpeners();

}  // namespace kalvo
