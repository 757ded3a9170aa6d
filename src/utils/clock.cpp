/*
 * Reads the time through one clock slot, so now, nowMs and steadyMs follow the same installed
 * clock.
 */
#include "utils/clock.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QtGlobal>

namespace kalvo {

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

qint64 SystemClock::steadyMs() const {
    // The timer starts at the first call, which therefore returns about 0; a local static is
    // initialised once even when several threads arrive together.
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

namespace {
Seam<Clock> slot(QStringLiteral("clock"), [] { return std::shared_ptr<Clock>(std::make_shared<SystemClock>()); });
}  // namespace

Seam<Clock>& clockSeam() { return slot; }

namespace clock {

QDateTime now() { return slot().now(); }
qint64 nowMs() { return now().toMSecsSinceEpoch(); }
qint64 steadyMs() { return slot().steadyMs(); }

// Call this before other threads start, because changing the environment while another thread
// reads it is not thread-safe.
void pinLocalTimeZone() {
#ifdef Q_OS_UNIX
    static const char* const kDefaultZoneFile = "/etc/localtime";
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QString::fromLatin1(kDefaultZoneFile))) return;
    // The value becomes ":/etc/localtime"; the leading colon marks a file rather than a zone rule.
    qputenv("TZ", QByteArray(":") + kDefaultZoneFile);
#endif
}

}  // namespace clock

}  // namespace kalvo
