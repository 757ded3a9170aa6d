/*
 * Captures the current call stack as text, with C++ names demangled where possible.
 */
#include "utils/stack_trace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace kalvo {

namespace {
// "binary(mangled+0x1f) [0x...]" becomes "binary(demangled+0x1f) [0x...]".
QString demangledFrame(const char* frame) {
    QString text = QString::fromLocal8Bit(frame);
    const qsizetype open = text.indexOf('(');
    const qsizetype plus = text.indexOf('+', open);
    // A frame without a symbol name, such as "app(+0x1f)", has nothing to demangle.
    if (open < 0 || plus <= open + 1) return text;
    const QByteArray mangled = text.mid(open + 1, plus - open - 1).toLocal8Bit();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), std::free);
    // Names that are not mangled C++ ones, such as plain C functions, fail here and keep their
    // original text.
    if (status != 0 || !name) return text;
    return text.left(open + 1) + QString::fromLocal8Bit(name.get()) + text.mid(plus);
}
}  // namespace

QString currentStackTrace() {
    void* frames[48];
    const int count = backtrace(frames, 48);
    // The array and its strings are one malloc block, so a single free releases them.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
    QString out;
    // The null string makes logger() leave out the trace record.
    if (!symbols) return out;
    for (int i = 1; i < count; ++i) out += "#" + QString::number(i - 1) + " " + demangledFrame(symbols.get()[i]) + "\n";
    return out;
}

}  // namespace kalvo
