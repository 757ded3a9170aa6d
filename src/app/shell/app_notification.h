// A published notification; it carries only its number.
#pragma once

namespace kalvo {

struct AppNotification {
    int id = 0;
    bool operator==(const AppNotification&) const = default;
};

}  // namespace kalvo
