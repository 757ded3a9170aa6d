// What the benchmarking process holds in memory, as the kernel counts it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

namespace kalvo::bench {

// From /proc/self/status, in megabytes: "VmHWM" the peak, "VmRSS" now.
inline double residentMb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(field)) continue;
        const QByteArray kb = line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').value(0);
        return kb.toDouble() / 1024.0;
    }
    return -1;
}

}  // namespace kalvo::bench
