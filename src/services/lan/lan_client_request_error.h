// What the parts of the receptionist PC's LAN client share: the mode it
// runs in, and a request the Doctor PC answered outside 200-299.
#pragma once

#include <QString>
#include <exception>

#include "core/errors.h"

namespace kalvo {

inline const QString kLanClientMode = QStringLiteral("client");

// A request the Doctor PC answered outside 200-299, with the reason its
// answer gave.
class LanRequestError : public KalvoError {
public:
    LanRequestError(int status, const QString& message, const QString& reason)
        : KalvoError(message), status(status), reason(reason) {}
    int status;
    QString reason;
};

// The status of a failed request's answer; 0 when none came.
int answeredStatus(const std::exception_ptr& error);

}  // namespace kalvo
