// LanClientDiagnostics: what the receptionist PC's LAN client tells of
// itself, the newest lines with the time each was written, for the LAN
// diagnostics card.
#pragma once

#include <QStringList>

#include "core/stream.h"

namespace kalvo {

class LanClientDiagnostics {
public:
    static constexpr int kLines = 200;

    void push(const QString& message);
    void clear();
    QStringList lines() const { return _lines; }
    Stream<QStringList>& stream() { return _stream; }

private:
    QStringList _lines;
    Stream<QStringList> _stream;
};

}  // namespace kalvo
