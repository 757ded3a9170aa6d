// One answer of the Doctor PC, read within bounds, so that a peer that
// trickles, never ends or swells its answer can neither hold a receptionist
// PC's synchronisation nor exhaust its memory: the headers must come within
// a first interval, then the body must bring at least kPaceBytes in every
// pace interval until it is whole, and it may never pass its size bound. An
// answer that breaks a bound, is cut off or ends before its Content-Length
// is no answer at all: it has no status, only the reason.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/pending.h"
#include "utils/timers.h"

class QNetworkReply;

namespace kalvo::lan {

// The least a body must bring in each pace interval until it is whole.
inline constexpr qsizetype kPaceBytes = 256 * 1024;
// The bound of a list reply (a list holds at most a thousand records) and
// of every other answer.
inline constexpr qsizetype kListAnswerBytes = 64 * 1024 * 1024;
inline constexpr qsizetype kOtherAnswerBytes = 64 * 1024;

struct AnswerBounds {
    qsizetype maxBytes = kOtherAnswerBytes;
    // The headers must have come this long after the request was sent.
    Interval headersWithin = Interval::lanRequestTimeout;
    // The whole answer must have come this long after it was sent.
    std::optional<Interval> wholeWithin;
};

struct LanAnswer {
    // The HTTP status of a whole answer; 0 when none came.
    int status = 0;
    QByteArray body;
    // Why no whole answer came.
    QString failure;
};

// Reads `reply` (which it deletes once done) within `bounds`; never fails:
// a broken answer resolves with status 0 and its reason.
Pending<LanAnswer> readBoundedAnswer(QNetworkReply* reply, const AnswerBounds& bounds);

}  // namespace kalvo::lan
