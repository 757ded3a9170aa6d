/*
 * Turns log calls into coloured records and hands them to the sinks of one process-wide channel.
 * The sink that installConsolePrinter() adds formats each record and passes it to consolePrint(),
 * which writes to the replaceable writer or to standard output. A sink gets only what is published
 * after it was added.
 */
#include "utils/logger.h"

#include <cstdio>

namespace kalvo {

namespace {
const QString kEsc = QStringLiteral("\x1b");
const QString kChannel = QStringLiteral("KalvoLogger");

void emitRecord(const QString& level, const QString& message) {
    Log::root().publish(LogRecord{level, message, QDateTime::currentDateTime(), kChannel});
}
}  // namespace

Log& Log::root() {
    static Log instance;
    return instance;
}

// Handles count up and are not reused, so a stale handle cannot remove a newer sink.
int Log::addSink(Sink sink) {
    const int handle = _next++;
    _sinks.push_back({handle, std::move(sink)});
    return handle;
}

void Log::removeSink(int handle) {
    std::erase_if(_sinks, [handle](const Entry& e) { return e.handle == handle; });
}

void Log::publish(const LogRecord& record) {
    // A sink that removes itself while running must not break the walk.
    const auto sinks = _sinks;
    for (const auto& entry : sinks) {
        // The try sits inside the loop so that a sink that throws does not keep the record from
        // the sinks after it.
        try {
            entry.sink(record);
        } catch (...) {
            // Logging never fails its caller.
        }
    }
}

void logger(const QString& message, const QString& trace, int level) {
    switch (level) {
    case 3:
        emitRecord(QStringLiteral("INFO"), kEsc + "[34m" + message + kEsc + "[0m");
        break;
    case 2:
        emitRecord(QStringLiteral("WARNING"), kEsc + "[33m" + message + kEsc + "[0m");
        break;
    default:
        emitRecord(QStringLiteral("SEVERE"), kEsc + "[31m" + message + kEsc + "[0m");
        break;
    }
    // Tests for null, not empty: an empty but non-null trace still produces its own record.
    if (!trace.isNull()) {
        emitRecord(QStringLiteral("INFO"),
                   "\n" + kEsc + "[35mSTACKTRACE:\n" + trace + kEsc + "[0m");
    }
}

QString formatLogTime(const QDateTime& time) {
    // Millisecond clocks never have further microseconds, so the optional
    // three extra digits never appear.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString formatConsoleLine(const LogRecord& record) {
    return ">>> " + record.level + ": " + formatLogTime(record.time) + ": " + record.message;
}

void installConsolePrinter() {
    // A second printer would print every record twice.
    static bool installed = false;
    if (installed) return;
    installed = true;
    Log::root().addSink([](const LogRecord& r) { consolePrint(formatConsoleLine(r)); });
}

namespace {
ConsoleWriter& consoleWriter() {
    static ConsoleWriter writer;
    return writer;
}
}  // namespace

ConsoleWriter setConsoleWriter(ConsoleWriter writer) {
    ConsoleWriter previous = std::move(consoleWriter());
    consoleWriter() = std::move(writer);
    return previous;
}

void consolePrint(const QString& line) {
    // An empty std::function tests false, which is how an empty writer leads back to standard
    // output.
    if (consoleWriter()) {
        consoleWriter()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    // Shows the line at once even when standard output is a buffered pipe or file.
    std::fflush(stdout);
}

}  // namespace kalvo
