// Why a record could not be built from a map: a value of the wrong kind
// (type error) or a value of the right kind that does not make sense
// (format error: a price text that is no number, a date out of range).
#pragma once

#include <QString>
#include <stdexcept>

namespace kalvo {

class RecordReadError : public std::runtime_error {
public:
    explicit RecordReadError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class RecordTypeError : public RecordReadError {
public:
    using RecordReadError::RecordReadError;
};

class RecordFormatError : public RecordReadError {
public:
    using RecordReadError::RecordReadError;
};

}  // namespace kalvo
