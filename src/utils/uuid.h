// Identifiers of new records, users and LAN log-in tokens.
#pragma once
#include <QString>

namespace kalvo {
// 15 characters from a-z and 0-9, each drawn from the system's secure source.
QString uuid();
}
