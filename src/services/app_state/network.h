// The flag that offers the doctor panel's lock-to-users field. Nothing in the
// application turns it on.
#pragma once

#include "core/observable.h"

namespace kalvo {

class Network {
public:
    ObservableState<bool> enabled{false};
};

Network& network();

}  // namespace kalvo
