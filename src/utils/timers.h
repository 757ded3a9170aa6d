// The fixed intervals the program waits for, and the one-shot timers that
// wait for them, behind the timers seam: start-up installs the specified
// lengths on Qt's timers; tests install shorter lengths, or timers they
// fire themselves, so they wait on conditions instead of the real time.
#pragma once

#include <QObject>
#include <chrono>
#include <functional>

#include "utils/seam.h"

namespace kalvo {

enum class Interval {
    panelChangeCheck,  // an open panel compares its record with the saved one
    storeReload,       // a store's reload waits before it reads its table again
    slideshowPage,     // the photo slideshow turns to the next photo
    versionRefresh,    // the root view reads the version again after it is built
    windowNudge,       // after the first frame, before the window grows by a pixel
    windowNudgeBack,   // before it shrinks back
    quitBackupWait,    // a quit waits this long at most for a backup or restore under way to end
    lanBeacon,         // the Doctor PC's discovery beacons follow each other
    lanRequestDeadline,   // the Doctor PC closes a connection whose request is not whole this long after it began
    lanIdleConnection,    // the Doctor PC closes a connection silent this long after a reply
    lanLoginDelay,        // the first wait after too many failed log-ins of one user from one address
    lanLoginDelayLongest, // the longest such wait, reached by doubling
    lanAcceptRetry,       // the Doctor PC takes connections again after the system refused one
    lanWebSocketUserCheck, // the Doctor PC checks that the users of its open WebSockets are still active
    longPress,         // a press held this long on a calendar block starts dragging it
    lanHeartbeat,      // a receptionist PC counts the Doctor PC as gone this long after its last beacon
    lanFallbackSync,   // a receptionist PC synchronises at least this often
    lanScan,           // the receptionist log-in listens for Doctor PCs this long
    lanRequestTimeout, // a request to the Doctor PC whose answer has not begun this long after it was sent fails
    lanPingTimeout,    // a health check of the Doctor PC gives up after this long
    lanReconnect,        // a receptionist PC first asks a Doctor PC that went away again after this long
    lanReconnectLongest, // ... and then, doubling, at most this long apart
    lanReplyPace,        // a receptionist PC needs an answer's body to bring a fixed amount in each stretch this long
};

class Timers {
public:
    virtual ~Timers() = default;
    // How long `interval` lasts.
    virtual std::chrono::milliseconds length(Interval interval) const = 0;
    // Calls `fn` once `interval` has passed, unless `context` is gone by then.
    virtual void singleShot(Interval interval, const QObject* context, std::function<void()> fn) = 0;
    // Calls `fn` once `length` has passed, unless `context` is gone by then:
    // a wait worked out from `interval`'s installed length (a backoff that
    // doubles it), held and fired under `interval` by a test.
    virtual void singleShotFor(Interval interval, std::chrono::milliseconds length, const QObject* context,
                               std::function<void()> fn) = 0;
};

// The specified lengths, on Qt's timers.
class QtTimers : public Timers {
public:
    static constexpr std::chrono::milliseconds specified(Interval interval) {
        using std::chrono::milliseconds;
        switch (interval) {
        case Interval::panelChangeCheck: return milliseconds(750);
        case Interval::storeReload: return milliseconds(102);
        case Interval::slideshowPage: return milliseconds(10000);
        case Interval::versionRefresh: return milliseconds(1000);
        case Interval::windowNudge: return milliseconds(100);
        case Interval::windowNudgeBack: return milliseconds(50);
        case Interval::quitBackupWait: return std::chrono::minutes(5);
        case Interval::lanBeacon: return milliseconds(2000);
        case Interval::lanRequestDeadline: return milliseconds(10000);
        case Interval::lanIdleConnection: return milliseconds(60000);
        case Interval::lanLoginDelay: return milliseconds(1000);
        case Interval::lanLoginDelayLongest: return milliseconds(60000);
        case Interval::lanAcceptRetry: return milliseconds(1000);
        case Interval::lanWebSocketUserCheck: return milliseconds(2000);
        case Interval::longPress: return milliseconds(500);
        case Interval::lanHeartbeat: return milliseconds(6000);
        case Interval::lanFallbackSync: return milliseconds(300000);
        case Interval::lanScan: return milliseconds(10000);
        case Interval::lanRequestTimeout: return milliseconds(15000);
        case Interval::lanPingTimeout: return milliseconds(3000);
        case Interval::lanReconnect: return milliseconds(2000);
        case Interval::lanReconnectLongest: return milliseconds(30000);
        case Interval::lanReplyPace: return milliseconds(15000);
        }
        return milliseconds(0);
    }

    std::chrono::milliseconds length(Interval interval) const override { return specified(interval); }
    void singleShot(Interval interval, const QObject* context, std::function<void()> fn) override;
    void singleShotFor(Interval interval, std::chrono::milliseconds length, const QObject* context,
                       std::function<void()> fn) override;
};

// The timers slot; start-up installs Qt's timers.
Seam<Timers>& timersSeam();
// The installed length of `interval`.
std::chrono::milliseconds intervalOf(Interval interval);
// Calls `fn` on the installed timers once `interval` has passed, unless
// `context` is gone by then.
void afterInterval(Interval interval, const QObject* context, std::function<void()> fn);
// The same for a wait of `length` worked out from `interval`.
void afterIntervalFor(Interval interval, std::chrono::milliseconds length, const QObject* context,
                      std::function<void()> fn);

}  // namespace kalvo
