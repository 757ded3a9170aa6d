// LanClientOutbox: the records saved on the receptionist PC, forwarded to
// the Doctor PC one at a time in the order they were saved, each with the
// version of the record its edit started from. They stay queued in a box of
// this computer until the Doctor PC accepts them: one it did not get, or
// that met a busy Doctor PC, is sent again after a growing wait; one it
// refused goes to a kept list of refused edits that the badge counts.
#pragma once

#include <QDateTime>
#include <QObject>
#include <deque>
#include <memory>
#include <vector>

#include "core/pending.h"
#include "services/lan/lan_interval_timer.h"
#include "services/lan/lan_wire.h"

namespace kalvo {

class LanClientLink;
class LanOutboxBox;
class LanReceivedRecords;
class LanRefusedBox;

// A forward the Doctor PC refused: it is kept, and shown, until the
// receptionist dismisses it.
struct LanRefusedEdit {
    QString record;
    QDateTime at;
    QString reason;
};

class LanClientOutbox : public QObject {
    Q_OBJECT
public:
    // How often a forward answered with an unexpected status is sent again
    // before it counts as refused.
    static constexpr int kUnexpectedResends = 5;

    LanClientOutbox(LanClientLink& link, LanReceivedRecords& received);
    ~LanClientOutbox() override;

    // Reads both boxes; what was not yet accepted when the program last
    // ended goes first. A box that cannot be read starts afresh.
    Pending<void> load();

    // Forwards a saved record's JSON form.
    Pending<void> forwardPatient(const lan::Json& patient);
    Pending<void> forwardAppointment(const lan::Json& appointment);

    // Forwards not yet answered by the Doctor PC.
    int size() const { return int(_outbox.size()); }
    std::vector<LanRefusedEdit> refusedEdits() const;
    void dismissRefusedEdit(int index);

    // The Doctor PC was adopted: whatever waits goes now, in order.
    void sendWaiting();
    // Client mode ended: the wait before sending again is dropped.
    void holdBack() { _retry.stop(); }

private:
    struct Forward {
        QString path;
        QString label;
        QString record;
        lan::Json body;
        int attempts = 0;
        Promise<void> answered;
        bool reported = false;
    };
    Pending<void> forward(const QString& path, const QString& label, const QString& record, lan::Json body);
    void sendOutbox();
    void forwardFailed(const std::shared_ptr<Forward>& entry, std::exception_ptr error);
    void refuse(const std::shared_ptr<Forward>& entry, const QString& reason);
    void sendOutboxLater();
    void persistOutbox();
    void restoreOutbox();

    LanClientLink& _link;
    LanReceivedRecords& _received;
    std::deque<std::shared_ptr<Forward>> _outbox;
    std::unique_ptr<LanOutboxBox> _outboxBox;
    std::unique_ptr<LanRefusedBox> _refusedBox;
    bool _sending = false;
    // Holds the outbox back after an answer that asks to send again later;
    // longer after each such answer in a row.
    LanBackoffTimer _retry;
};

}  // namespace kalvo
