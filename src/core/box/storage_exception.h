// The failure of a box-backed store; the message names the failed step.
#pragma once

#include <string>

#include "core/errors.h"

namespace kalvo {

class StorageException : public KalvoError {
public:
    explicit StorageException(const QString& message)
        : KalvoError(message), _text(("StorageException: " + message).toStdString()) {}

    // "StorageException: " + message.
    QString toString() const { return QString::fromStdString(_text); }
    const char* what() const noexcept override { return _text.c_str(); }

private:
    std::string _text;
};

}  // namespace kalvo
