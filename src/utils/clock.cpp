#include "utils/clock.h"

#include <QFileInfo>
#include <QtGlobal>

namespace kalvo::clock {

namespace {
std::function<QDateTime()>& override() {
    static std::function<QDateTime()> fn;
    return fn;
}
}  // namespace

QDateTime now() { return override() ? override()() : QDateTime::currentDateTime(); }
qint64 nowMs() { return now().toMSecsSinceEpoch(); }

void pinLocalTimeZone() {
#ifdef Q_OS_UNIX
    static const char* const kDefaultZoneFile = "/etc/localtime";
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QString::fromLatin1(kDefaultZoneFile))) return;
    qputenv("TZ", QByteArray(":") + kDefaultZoneFile);
#endif
}

void setNowForTests(std::function<QDateTime()> now) { override() = std::move(now); }

}  // namespace kalvo::clock
