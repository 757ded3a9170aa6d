// LoginThrottle: slows down the guessing of passwords. After a number of
// failed log-ins for one user name from one address, further tries of that
// pair are refused unchecked for a while, twice as long after each failure
// that follows, up to a longest wait; a log-in that succeeds starts over.
#pragma once

#include <QHash>
#include <QString>

namespace kalvo {

class LoginThrottle {
public:
    // Failures allowed before the first wait.
    explicit LoginThrottle(int freeFailures) : _freeFailures(freeFailures) {}

    // Milliseconds before a try of the pair is checked again; 0 when it may
    // be checked now.
    qint64 waitLeft(const QString& username, const QString& address) const;
    // Counts a failure; gives the wait it starts, 0 while failures are free.
    qint64 failed(const QString& username, const QString& address);
    void succeeded(const QString& username, const QString& address);

private:
    struct Failures {
        int count = 0;
        qint64 lastMs = 0;
        qint64 blockedUntilMs = 0;
    };
    static QString keyOf(const QString& username, const QString& address);
    void forgetOld(qint64 nowMs);

    int _freeFailures;
    QHash<QString, Failures> _failures;
};

}  // namespace kalvo
