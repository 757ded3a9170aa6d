// Collects the plain console prints (consolePrint) while it lives.
#pragma once

#include <QStringList>

#include "utils/logger.h"

namespace kalvo::test {

class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const QStringList& lines() const { return _lines; }
    void clear() { _lines.clear(); }

private:
    QStringList _lines;
    ConsoleWriter _previous;
};

}  // namespace kalvo::test
