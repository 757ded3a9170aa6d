// The one diagnostic log call of the application and the log channel behind it.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace kalvo {

// One record of the "KalvoLogger" channel.
struct LogRecord {
    QString level;    // "INFO", "WARNING" or "SEVERE"
    QString message;  // already wrapped in its colour sequences
    QDateTime time;
    QString channel;
};

// The root log channel: every record of the application reaches its sinks.
class Log {
public:
    using Sink = std::function<void(const LogRecord&)>;

    static Log& root();

    // Returns a handle for removeSink.
    int addSink(Sink sink);
    void removeSink(int handle);
    void publish(const LogRecord& record);

private:
    struct Entry { int handle; Sink sink; };
    std::vector<Entry> _sinks;
    int _next = 1;
};

// Writes a record to the channel; level 3 is information, 2 a warning and
// every other level severe. A trace follows as its own "STACKTRACE:" record.
void logger(const QString& message, const QString& trace = QString(), int level = 0);

// The console form ">>> LEVEL: time: message".
QString formatConsoleLine(const LogRecord& record);
QString formatLogTime(const QDateTime& time);

// Prints every record of the root channel to standard output.
void installConsolePrinter();

// A plain console print that is not a log record.
void consolePrint(const QString& line);

// Where consolePrint sends its lines: standard output unless replaced.
// Tests replace it to read the plain console lines; an empty writer
// restores standard output. Returns the writer it replaces.
using ConsoleWriter = std::function<void(const QString& line)>;
ConsoleWriter setConsoleWriter(ConsoleWriter writer);

}  // namespace kalvo
