/*
 * Collects one HTTP reply into a LanAnswer, or the reason there is none. readBoundedAnswer() hangs
 * an AnswerReader on the reply, whose signals and timers then drive it: headers start the pace
 * timer, arriving bytes grow the body, and the end of the reply checks status and length. A whole
 * answer and a broken one both end in settle(), after which _done turns late signals away.
 */
#include "services/lan/lan_bounded_answer.h"

#include <QNetworkReply>
#include <QTimer>

namespace kalvo::lan {

namespace {

int milliseconds(Interval interval) { return int(intervalOf(interval).count()); }

QString kilobytes(qsizetype bytes) { return QStringLiteral("%1 KB").arg(bytes / 1024); }

// Errors of the connection itself, as opposed to an HTTP status outside
// 200-299, which Qt reports as an error too but which is a whole answer.
bool brokeOff(QNetworkReply::NetworkError error) {
    // Qt numbers connection and proxy errors below ContentAccessDenied. A 404 comes as
    // ContentNotFoundError, above it, and so counts as a whole answer.
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ProtocolFailure || error == QNetworkReply::ProtocolUnknownError;
}

// A child of the reply, with its timers as its own children, so deleting the reply frees them all.
class AnswerReader : public QObject {
public:
    AnswerReader(QNetworkReply* reply, const AnswerBounds& bounds) : QObject(reply), _reply(reply), _bounds(bounds) {
        connect(reply, &QNetworkReply::metaDataChanged, this, &AnswerReader::headersCame);
        connect(reply, &QNetworkReply::readyRead, this, &AnswerReader::take);
        connect(reply, &QNetworkReply::finished, this, &AnswerReader::finish);
        _headersDue = startTimer(bounds.headersWithin, true, [this] {
            giveUp(QStringLiteral("The doctor PC did not begin its answer in time"));
        });
        if (bounds.wholeWithin)
            startTimer(*bounds.wholeWithin, true,
                       [this] { giveUp(QStringLiteral("The doctor PC did not finish its answer in time")); });
    }

    Pending<LanAnswer> answer() const { return _answer.pending(); }

private:
    QTimer* startTimer(Interval interval, bool once, std::function<void()> tick) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(once);
        timer->setInterval(milliseconds(interval));
        connect(timer, &QTimer::timeout, this, std::move(tick));
        timer->start();
        return timer;
    }

    void headersCame() {
        if (_paced || _done) return;
        _paced = true;
        delete _headersDue;
        _headersDue = nullptr;
        const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > _bounds.maxBytes) {
            giveUp(QStringLiteral("The doctor PC's answer is larger than ") + kilobytes(_bounds.maxBytes));
            return;
        }
        // An answer smaller than kPaceBytes must be whole before the first tick, since it can
        // never bring enough for one.
        startTimer(Interval::lanReplyPace, false, [this] {
            if (_sinceLastPace < kPaceBytes)
                giveUp(QStringLiteral("The doctor PC's answer came too slowly"));
            _sinceLastPace = 0;
        });
    }

    void take() {
        if (_done) return;
        headersCame();
        if (_done) return;
        // Asks for one byte past the bound, so an oversized body shows without being read whole:
        // with a bound of 65536 and 60000 bytes held, at most 5537 are read.
        const QByteArray bytes = _reply->read(_bounds.maxBytes + 1 - _body.size());
        _body += bytes;
        _sinceLastPace += bytes.size();
        if (_body.size() > _bounds.maxBytes)
            giveUp(QStringLiteral("The doctor PC's answer is larger than ") + kilobytes(_bounds.maxBytes));
    }

    void finish() {
        if (_done) return;
        // Fetches what is still buffered; this may itself give up, hence the second check of
        // _done.
        take();
        if (_done) return;
        const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0 || brokeOff(_reply->error())) {
            giveUp(_reply->errorString());
            return;
        }
        const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
        // Holds only for uncompressed bodies, which is why pingHost() and request() ask for
        // identity encoding.
        if (length.isValid() && length.toLongLong() != _body.size()) {
            giveUp(QStringLiteral("The doctor PC's answer ended early"));
            return;
        }
        settle(LanAnswer{status, std::move(_body), QString()});
    }

    void giveUp(const QString& why) {
        if (_done) return;
        settle(LanAnswer{0, QByteArray(), why});
        // abort() emits finished at once; settling first makes finish() return instead of
        // replacing the reason.
        _reply->abort();
    }

    void settle(LanAnswer answer) {
        _done = true;
        _answer.resolve(std::move(answer));
        // Deletion waits for the event loop, as this runs inside signals of the reply and its
        // timers.
        _reply->deleteLater();
    }

    QNetworkReply* _reply;
    AnswerBounds _bounds;
    Promise<LanAnswer> _answer;
    QTimer* _headersDue = nullptr;
    QByteArray _body;
    qsizetype _sinceLastPace = 0;
    bool _paced = false;
    bool _done = false;
};

}  // namespace

Pending<LanAnswer> readBoundedAnswer(QNetworkReply* reply, const AnswerBounds& bounds) {
    auto* reader = new AnswerReader(reply, bounds);
    return reader->answer();
}

}  // namespace kalvo::lan
