/*
 * Keeps a bounded log of timestamped lines and publishes the whole list after each push and clear,
 * so a subscriber receives the full state and not a change to it.
 */
#include "services/lan/lan_client_diagnostics.h"

#include <QTime>

#include "utils/clock.h"

namespace kalvo {

namespace {

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

void LanClientDiagnostics::push(const QString& message) {
    const QTime now = clock::now().time();
    _lines.push_back(QLatin1Char('[') + twoDigits(now.hour()) + QLatin1Char(':') + twoDigits(now.minute()) +
                     QLatin1Char(':') + twoDigits(now.second()) + QStringLiteral("] ") + message);
    while (_lines.size() > kLines) _lines.removeFirst();
    _stream.publish(_lines);
}

void LanClientDiagnostics::clear() {
    _lines.clear();
    _stream.publish(_lines);
}

}  // namespace kalvo
