// A helper process's command loop: each line the test writes to the
// process's standard input goes, trimmed, to the handler, and the
// application quits when the test closes the pipe (it went away).
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QString>
#include <functional>

namespace kalvo::test {

class StdinCommands {
public:
    explicit StdinCommands(std::function<void(const QString&)> handle) : _handle(std::move(handle)) {}

    // False when standard input cannot be read.
    [[nodiscard]] bool listen() {
        if (!_input.open(stdin, QIODevice::ReadOnly)) return false;
        QObject::connect(&_commands, &QSocketNotifier::activated, &_commands, [this] {
            const QByteArray first = _input.readLine();
            if (first.isEmpty()) {
                QCoreApplication::quit();
                return;
            }
            _handle(QString::fromUtf8(first).trimmed());
            while (_input.canReadLine()) _handle(QString::fromUtf8(_input.readLine()).trimmed());
        });
        return true;
    }

private:
    std::function<void(const QString&)> _handle;
    QFile _input;
    QSocketNotifier _commands{0, QSocketNotifier::Read};
};

}  // namespace kalvo::test
