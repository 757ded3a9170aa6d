/*
 * Copies root log records into a vector through a sink and strips colours only on reading, so
 * records() keeps the raw text.
 */
#include "support/log_capture.h"

#include <QRegularExpression>

namespace kalvo::test {

LogCapture::LogCapture()
    : _handle(Log::root().addSink([this](const LogRecord& r) { _records.push_back(r); })) {}

// The sink captured this, so it must be removed before the object goes.
LogCapture::~LogCapture() { Log::root().removeSink(_handle); }

QStringList LogCapture::plainMessages() const {
    QStringList out;
    for (const auto& r : _records) out << stripColours(r.message);
    return out;
}

bool LogCapture::containsPlain(const QString& text) const {
    for (const auto& m : plainMessages())
        if (m.contains(text)) return true;
    return false;
}

QString stripColours(const QString& message) {
    // Turns "\x1b[1;31mfail\x1b[0m" into "fail"; escape sequences not ending in m stay.
    static const QRegularExpression escapes(QStringLiteral("\x1b\\[[0-9;]*m"));
    QString out = message;
    return out.remove(escapes);
}

}  // namespace kalvo::test
