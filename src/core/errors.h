// Errors shared by every layer: the user-facing validation error, the text of
// any caught exception and the report of errors nobody handled.
#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace kalvo {

// An error whose message is the sentence shown to the user.
class KalvoError : public std::runtime_error {
public:
    explicit KalvoError(const QString& message)
        : std::runtime_error(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

// The message of any exception, without a type prefix.
QString errorText(const std::exception_ptr& error);

// Logs an error that reached no handler; the program goes on.
void reportUnhandled(const std::exception_ptr& error, const QString& context);

}  // namespace kalvo
