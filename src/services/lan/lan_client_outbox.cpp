// The LAN client's forwarding: the records saved here sent to the Doctor
// PC one at a time through the outbox, sent again later or kept as refused
// edits by what the Doctor PC answered.
#include "services/lan/lan_client_outbox.h"

#include "core/json_readers.h"
#include "core/settings/local_settings.h"
#include "services/lan/lan_client_link.h"
#include "services/lan/lan_client_request_error.h"
#include "services/lan/lan_outbox_box.h"
#include "services/lan/lan_received_records.h"
#include "services/lan/lan_refused_box.h"
#include "services/lan/lan_routes.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace kalvo {

namespace {

// The stamp of the copy a saved record was edited from.
std::optional<qint64> editedFromStamp(const lan::Json& form) {
    const auto it = form.find("updated_at");
    if (it == form.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<qint64>();
}

}  // namespace

namespace {

// The record as the receptionist knows it, for the list of refused edits.
QString describedRecord(const char* kind, const QString& id, const QString& what) {
    QString out = QLatin1String(kind);
    if (!what.trimmed().isEmpty()) out += QLatin1Char(' ') + what.trimmed();
    return out + QStringLiteral(" (") + id + QLatin1Char(')');
}

QString textAt(const lan::Json& form, const char* key) {
    const auto it = form.find(key);
    return it != form.end() && it->is_string() ? qtext(*it) : QString();
}

// What the Doctor PC's answer to a forward asks of the outbox.
enum class ForwardOutcome {
    sendLater,        // no answer, or busy: sent again after a while
    sendLaterCounted, // unexpected: sent again a few times, then refused
    waitForLogIn,     // the token is no longer taken
    refused,          // the record itself was refused
};

ForwardOutcome outcomeOf(int status) {
    if (status == 0 || status == 429 || status == 503) return ForwardOutcome::sendLater;
    if (status == 401) return ForwardOutcome::waitForLogIn;
    if (status >= 400 && status <= 499) return ForwardOutcome::refused;
    return ForwardOutcome::sendLaterCounted;
}

QString reasonOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LanRequestError& refused) {
        if (!refused.reason.isEmpty()) return refused.reason;
        return QStringLiteral("Answered with status %1").arg(refused.status);
    } catch (...) {
        return errorText(error);
    }
}

}  // namespace

LanClientOutbox::LanClientOutbox(LanClientLink& link, LanReceivedRecords& received)
    : _link(link), _received(received), _outboxBox(std::make_unique<LanOutboxBox>()),
      _refusedBox(std::make_unique<LanRefusedBox>()),
      _retry(Interval::lanReconnect, Interval::lanReconnectLongest, [this] {
          if (_link.isConnected()) sendOutbox();
      }) {}

LanClientOutbox::~LanClientOutbox() = default;

Pending<void> LanClientOutbox::load() {
    Pending<void> outbox = _outboxBox->ready()
                               .then(this, [this] { restoreOutbox(); })
                               .catchError(this, [this](std::exception_ptr error) {
                                   logger(QStringLiteral("The LAN outbox could not be read: ") + errorText(error));
                                   return _outboxBox->startAfresh().discardValue().catchError(
                                       [](std::exception_ptr) {});
                               });
    Pending<void> refused = _refusedBox->ready().catchError(this, [this](std::exception_ptr error) {
        logger(QStringLiteral("The list of refused LAN edits could not be read: ") + errorText(error));
        return _refusedBox->startAfresh().discardValue().catchError([](std::exception_ptr) {});
    });
    return whenAll({outbox, refused});
}

std::vector<LanRefusedEdit> LanClientOutbox::refusedEdits() const {
    std::vector<LanRefusedEdit> out;
    for (const auto& entry : _refusedBox->entries)
        out.push_back({entry.record, QDateTime::fromMSecsSinceEpoch(entry.atMs), entry.reason});
    return out;
}

void LanClientOutbox::dismissRefusedEdit(int index) {
    if (index < 0 || index >= int(_refusedBox->entries.size())) return;
    const QString record = _refusedBox->entries[size_t(index)].record;
    _refusedBox->entries.erase(_refusedBox->entries.begin() + index);
    _refusedBox->notifyAndPersist();
    _link.note(QStringLiteral("Dismissed the refused edit of ") + record);
}

void LanClientOutbox::sendWaiting() {
    // With a log-in the Doctor PC refused it waits for the next one.
    if (_outbox.empty() || _sending || _link.needsLogIn() || _retry.isActive()) return;
    _link.note(QStringLiteral("Sending %1 queued record(s) to the doctor PC").arg(_outbox.size()));
    sendOutbox();
}

Pending<void> LanClientOutbox::forwardPatient(const lan::Json& patient) {
    const QString id = qtext(patient.value("id", lan::Json("")));
    lan::Json body = lan::patientPostBody(patient, clock::nowMs());
    if (auto base = _received.baseFor(QStringLiteral("patients"), id, editedFromStamp(patient)))
        body[lan::kBaseKey] = std::move(*base);
    return forward(QString::fromLatin1(lan::route(lan::RouteId::postPatient).path), QStringLiteral("patient ") + id,
                   describedRecord("patient", id, textAt(patient, "title")), std::move(body));
}

Pending<void> LanClientOutbox::forwardAppointment(const lan::Json& appointment) {
    const QString id = qtext(appointment.value("id", lan::Json("")));
    lan::Json body = lan::appointmentPostBody(appointment, clock::nowMs());
    QString when;
    const auto date = body.find("date");
    if (date != body.end() && date->is_number_integer())
        when = QDateTime::fromMSecsSinceEpoch(date->get<qint64>()).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (auto base = _received.baseFor(QStringLiteral("appointments"), id, editedFromStamp(appointment)))
        body[lan::kBaseKey] = std::move(*base);
    return forward(QString::fromLatin1(lan::route(lan::RouteId::postAppointment).path),
                   QStringLiteral("appointment ") + id,
                   describedRecord("appointment", id, when), std::move(body));
}

Pending<void> LanClientOutbox::forward(const QString& path, const QString& label, const QString& record,
                                        lan::Json body) {
    if (!_link.isClientMode()) return Pending<void>::resolved();
    auto entry = std::make_shared<Forward>();
    entry->path = path;
    entry->label = label;
    entry->record = record;
    entry->body = std::move(body);
    // Behind every earlier one: an older version of a record never
    // overtakes a newer one on its way to the Doctor PC.
    _outbox.push_back(entry);
    persistOutbox();
    sendOutbox();
    return entry->answered.pending();
}

void LanClientOutbox::persistOutbox() {
    _outboxBox->entries.clear();
    for (const auto& entry : _outbox)
        _outboxBox->entries.push_back({entry->path, entry->label, entry->body, entry->attempts, entry->record});
    _outboxBox->notifyAndPersist();
}

void LanClientOutbox::restoreOutbox() {
    if (_outboxBox->entries.empty()) return;
    std::deque<std::shared_ptr<Forward>> restored;
    for (const auto& kept : _outboxBox->entries) {
        auto entry = std::make_shared<Forward>();
        entry->path = kept.path;
        entry->label = kept.label;
        entry->record = kept.record.isEmpty() ? kept.label : kept.record;
        entry->body = kept.body;
        entry->attempts = kept.attempts;
        // Nobody waits for these any more; the diagnostics tell.
        entry->answered.pending().catchError([](std::exception_ptr) {});
        entry->reported = true;
        restored.push_back(std::move(entry));
    }
    _link.note(QStringLiteral("%1 record(s) saved earlier wait to be sent to the doctor PC").arg(restored.size()));
    _outbox.insert(_outbox.begin(), restored.begin(), restored.end());
    persistOutbox();
}

// One forward at a time, oldest first; the next waits until this one is
// accepted or refused, so a retried forward holds back the ones after it.
void LanClientOutbox::sendOutbox() {
    if (_sending || _outbox.empty() || _link.needsLogIn() || _retry.isActive()) return;
    _sending = true;
    const std::shared_ptr<Forward> entry = _outbox.front();
    _link.request(entry->path, "POST", entry->body)
        .subscribe(
            this,
            [this, entry](const lan::Json&) {
                _sending = false;
                _retry.reset();
                if (!_outbox.empty() && _outbox.front() == entry) {
                    _outbox.pop_front();
                    persistOutbox();
                }
                if (entry->reported) _link.note(QStringLiteral("Sent queued ") + entry->label);
                if (!entry->answered.isSettled()) entry->answered.resolve();
                sendOutbox();
            },
            [this, entry](std::exception_ptr error) {
                _sending = false;
                forwardFailed(entry, error);
            });
}

void LanClientOutbox::forwardFailed(const std::shared_ptr<Forward>& entry, std::exception_ptr error) {
    if (!entry->answered.isSettled()) entry->answered.reject(error);
    entry->reported = true;
    const bool isFront = !_outbox.empty() && _outbox.front() == entry;
    switch (outcomeOf(answeredStatus(error))) {
    case ForwardOutcome::refused:
        refuse(entry, reasonOf(error));
        sendOutbox();
        return;
    case ForwardOutcome::sendLaterCounted:
        ++entry->attempts;
        if (entry->attempts > kUnexpectedResends) {
            refuse(entry, reasonOf(error));
            sendOutbox();
            return;
        }
        if (isFront) persistOutbox();
        _link.note(QStringLiteral("Forward of ") + entry->label + QStringLiteral(" failed: ") + errorText(error) +
                       QStringLiteral(" – sent again later (%1 of %2)").arg(entry->attempts).arg(kUnexpectedResends));
        sendOutboxLater();
        return;
    case ForwardOutcome::sendLater:
        _link.note(QStringLiteral("Forward of ") + entry->label + QStringLiteral(" failed: ") + errorText(error) +
                       QStringLiteral(" – kept to send at the next connection"));
        sendOutboxLater();
        return;
    case ForwardOutcome::waitForLogIn:
        _link.note(QStringLiteral("Forward of ") + entry->label + QStringLiteral(" failed: ") + errorText(error) +
                       QStringLiteral(" – kept to send at the next connection"));
        return;
    }
}

// Out of the outbox into the kept list of refused edits, which the badge
// counts and the diagnostics card shows until dismissed.
void LanClientOutbox::refuse(const std::shared_ptr<Forward>& entry, const QString& reason) {
    _link.note(QStringLiteral("Forward of ") + entry->label + QStringLiteral(" refused by the doctor PC: ") + reason);
    if (!_outbox.empty() && _outbox.front() == entry) {
        _outbox.pop_front();
        persistOutbox();
    }
    lan::Json body = entry->body;
    body.erase(lan::kBaseKey);
    _refusedBox->entries.push_back({entry->record, clock::nowMs(), reason, entry->path, std::move(body)});
    _refusedBox->notifyAndPersist();
}

// The outbox waits, longer after each failed attempt in a row, then tries
// again while connected; an adoption in between does not hurry it.
void LanClientOutbox::sendOutboxLater() {
    if (_retry.isActive()) return;
    _retry.start();
    _retry.lengthen();
}

}  // namespace kalvo
