// The local time zone for the length of a scope (TZ and tzset), with the
// one before put back after it. Local dates made inside the scope are read
// in the zone; make them there.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace kalvo::test {

class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* zone) : _before(qgetenv("TZ")), _had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalTimeZone() {
        if (_had)
            qputenv("TZ", _before);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    QByteArray _before;
    bool _had;
};

}  // namespace kalvo::test
