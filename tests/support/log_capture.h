// Collects the records of the root log channel while it lives.
#pragma once

#include <QStringList>

#include "utils/logger.h"

namespace kalvo::test {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogRecord>& records() const { return _records; }
    // Messages without their colour sequences.
    QStringList plainMessages() const;
    bool containsPlain(const QString& text) const;
    void clear() { _records.clear(); }

private:
    std::vector<LogRecord> _records;
    int _handle;
};

// The text of a log message without ANSI colour sequences.
QString stripColours(const QString& message);

}  // namespace kalvo::test
