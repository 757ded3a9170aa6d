/*
 * Diverts console lines into a list and reinstates the previous writer on destruction.
 */
#include "support/console_capture.h"

namespace kalvo::test {

ConsoleCapture::ConsoleCapture()
    : _previous(setConsoleWriter([this](const QString& line) { _lines << line; })) {}

ConsoleCapture::~ConsoleCapture() { setConsoleWriter(std::move(_previous)); }

}  // namespace kalvo::test
