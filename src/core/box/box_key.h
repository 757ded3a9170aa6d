// The key of one box entry: an unsigned 32-bit integer or a text.
#pragma once

#include <QString>
#include <compare>
#include <variant>

namespace kalvo {

class BoxKey {
public:
    BoxKey(quint32 number) : _key(number) {}
    BoxKey(const QString& text) : _key(text) {}
    BoxKey(const char* text) : _key(QString::fromUtf8(text)) {}

    bool isText() const { return std::holds_alternative<QString>(_key); }
    QString text() const { return isText() ? std::get<QString>(_key) : QString(); }
    quint32 number() const { return isText() ? 0 : std::get<quint32>(_key); }
    // The key as a person reads it, for error messages.
    QString describe() const { return isText() ? text() : QString::number(number()); }

    // Integer keys come first in ascending order, then text keys compared by
    // their UTF-16 code units.
    std::strong_ordering operator<=>(const BoxKey& other) const;
    bool operator==(const BoxKey& other) const { return (*this <=> other) == 0; }

private:
    std::variant<quint32, QString> _key;
};

}  // namespace kalvo
