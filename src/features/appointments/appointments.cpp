#include "features/appointments/appointments.h"

#include <QSet>
#include <algorithm>

#include "core/current_user.h"
#include "core/lan_client_hooks.h"
#include "core/settings/local_settings.h"
#include "core/settings/show_archived.h"
#include "services/app_state/global_settings_instance.h"
#include "services/app_state/launch.h"
#include "services/photos/photo_files.h"
#include "utils/clock.h"

namespace kalvo {

namespace {

const char* const kSettingsListener = "Appointments::updateDoctorFilter/settings";
const char* const kUserListener = "Appointments::updateDoctorFilter/user";

// The appointment's JSON form as the LAN client takes it, with the patient
// id trimmed as the Doctor PC files it.
Model::Json forwardedForm(const Appointment& a) {
    Model::Json form = a.toJson();
    form["patient_id"] = a.patientID.value_or(QString()).trimmed().toStdString();
    return form;
}

// The appointments of one patient hold one copy of the patient's id
// between them instead of one each.
void sharePatientIds(std::vector<QList<Appointment>>& blocks) {
    QSet<QString> ids;
    for (QList<Appointment>& block : blocks) {
        for (Appointment& a : block) {
            if (!a.patientID) continue;
            const auto known = ids.constFind(*a.patientID);
            if (known == ids.constEnd())
                ids.insert(*a.patientID);
            else
                a.patientID = *known;
        }
    }
}

}  // namespace

bool hasAppointmentConflict(const Appointment& appointment, const std::vector<const Appointment*>& others,
                            int windowMinutes) {
    // Whole minutes cut toward zero stay below the window exactly when the
    // two dates are less than the window apart. The bounds are computed
    // once; comparing local times needs no time-zone look-up per appointment.
    const qint64 windowMs = qint64(windowMinutes) * 60000;
    const QDateTime from = appointment.date.addMSecs(-windowMs);
    const QDateTime until = appointment.date.addMSecs(windowMs);
    for (const Appointment* other : others) {
        if (!(from < other->date && other->date < until)) continue;
        const bool sharesDoctor = std::any_of(other->operatorsIDs.begin(), other->operatorsIDs.end(),
                                              [&](const QString& id) { return appointment.operatorsIDs.contains(id); });
        if (sharesDoctor || other->patientID == appointment.patientID) return true;
    }
    return false;
}

Appointments::Appointments(GlobalSettings& settings, bool demoMode, ObservableState<bool>& showArchived)
    : OfflineStore<Appointment>(QStringLiteral("appointments"), &Appointment::fromRow, demoMode, showArchived,
                                &sharePatientIds),
      _settings(settings) {
    // Made before this store is, the feed outlives it at exit, when the
    // destructor takes its listener off again. Process-wide stores are
    // destroyed in the reverse order of their making; a feed first made in
    // init() would be gone before this store's destructor touches it.
    // (The per-computer settings are made before any store: start-up waits
    // for them.)
    currentUserChanges();
}

Appointments::~Appointments() {
    if (!_listening) return;
    localSettings().unObserve(ObserverKey::named(this, kSettingsListener));
    currentUserChanges().unObserve(ObserverKey::named(this, kUserListener));
}

QString Appointments::refusal(Appointment& appointment) const {
    if (!appointment.patientID || appointment.patientID->trimmed().isEmpty())
        return QStringLiteral("Please select a patient before saving this appointment.");
    if (std::none_of(appointment.operatorsIDs.begin(), appointment.operatorsIDs.end(),
                     [](const QString& id) { return !id.trimmed().isEmpty(); }))
        return QStringLiteral("Please select at least one doctor for this appointment.");

    // The entries without a tooth go; the others stay shared as they were.
    QSet<QString> seen;
    for (const auto& entry : std::as_const(appointment.toothEntries)) {
        const QString tooth = entry.toothId.trimmed();
        if (tooth.isEmpty()) continue;
        if (seen.contains(tooth))
            return "Each tooth can only be referenced once in an appointment. Remove duplicates for tooth " + tooth +
                   ".";
        seen.insert(tooth);
    }
    if (appointment.isDone && seen.isEmpty())
        return QStringLiteral("Please document at least one treated tooth before marking this appointment as done.");
    appointment.toothEntries.removeIf([](const AppointmentToothEntry& e) { return e.toothId.trimmed().isEmpty(); });

    if (!appointment.isDone && appointment.date < clock::now())
        return QStringLiteral("Appointment time must be in the future unless it is marked as done.");
    const QSet<int> days = appointment.availableWeekDays();
    if (!days.isEmpty() && !days.contains(appointment.date.date().dayOfWeek()))
        return QStringLiteral("Selected date is outside the duty days of the assigned doctor(s).");

    const int window = _conflictWindowMinutes();
    std::vector<const Appointment*> others;
    others.reserve(size_t(records().size()));
    records().forEach([&](const Appointment& other) {
        if (other.id != appointment.id) others.push_back(&other);
    });
    if (hasAppointmentConflict(appointment, others, window))
        return "Time slot conflict: Doctor or patient has an appointment within " + QString::number(window) +
               " minutes of this time";
    return QString();
}

Pending<void> Appointments::set(const Appointment& input) {
    // Works on a copy: the caller's record is not touched (the panels hand
    // in copies anyway), the stored one loses its blank tooth entries.
    Appointment appointment = input;
    const QString refused = refusal(appointment);
    if (!refused.isEmpty()) return Pending<void>::failedWith(KalvoError(refused));

    Pending<void> saved = OfflineStore<Appointment>::set(appointment);
    LanClientHooks& lan = lanClientHooks();
    if (!appointment.patientID->trimmed().isEmpty() && lan.takesForwards()) {
        // Not waited for; the LAN client reports its own failures.
        lan.upsertAppointmentBasic(forwardedForm(appointment)).catchError([](std::exception_ptr) {});
    }
    return saved;
}

Pending<void> Appointments::setDone(const QString& id, bool done) {
    return changeStored(id, &Appointment::isDone, done, [this](const Appointment& changed) { return set(changed); });
}

RecordMap<Appointment> Appointments::filtered() const {
    RecordMap<Appointment> out;
    forEachFiltered([&out](const Appointment& a) { out.insert(a.id, a); });
    return out;
}

void Appointments::forEachFiltered(const std::function<void(const Appointment&)>& visit) const {
    const QString doctor = doctorFilter();
    records().forEach([&](const Appointment& a) {
        if (isFiltered(a, doctor)) visit(a);
    });
}

QStringList Appointments::allPrescriptions() const {
    if (_prescriptions) return *_prescriptions;
    QStringList lines;
    QSet<QString> seen;
    records().forEach([&](const Appointment& a) {
        if (!isShown(a)) return;
        for (const QString& line : a.prescriptions) {
            if (seen.contains(line)) continue;
            seen.insert(line);
            lines.push_back(line);
        }
    });
    _prescriptions = lines;
    return lines;
}

void Appointments::updateDoctorFilter() {
    const CurrentUserInfo& user = currentUserInfo();
    const QString doctorId = user.currentDoctorId();
    const bool narrow = localSettings().doctorsSeeOnlyOwn && user.isDoctor() && !doctorId.isEmpty();
    doctorFilter.set(narrow ? doctorId : QString());
}

Pending<bool> Appointments::deleteImg(const QString& rowId, const QString& name) { return deleteImage(rowId, name); }

int Appointments::_conflictWindowMinutes() const {
    bool ok = false;
    const int minutes = _settings.get(GlobalSettings::kAppointmentDuration).value.toInt(&ok);
    if (!ok || minutes <= 0) return 60;
    return std::clamp(minutes, 5, 480);
}

Pending<void> Appointments::_syncFromLanHost() {
    LanClientHooks& lan = lanClientHooks();
    if (!lan.isConnected()) return Pending<void>::resolved();
    return lan.syncAppointmentsFromServer()
        .then(lifetime(), [this] { return reload(); })
        .catchError([](std::exception_ptr) {});
}

void Appointments::init() {
    if (isInitialized()) return;
    OfflineStore<Appointment>::init();
    observableDict.observe(ObserverKey::named(this, "Appointments::dropPrescriptions"),
                           [this](const DictEvents&) { _prescriptions.reset(); });
    observableDict.observe(ObserverKey::named(this, "Appointments::refileIndexes"),
                           [this](const DictEvents& events) { index.apply(events, clock::now()); });
    index.rebuild(clock::now());
    _listening = true;
    localSettings().observe(ObserverKey::named(this, kSettingsListener),
                            [this](LocalSettings* const&) { updateDoctorFilter(); });
    currentUserChanges().observe(ObserverKey::named(this, kUserListener), [this](const int&) { updateDoctorFilter(); });
    _syncFromLanHost();
    reloadAfterEachLanSync();
}

Appointments& appointments() {
    static Appointments store(globalSettings(), launch().isDemo, showArchived());
    return store;
}

template class Store<Appointment>;
template class OfflineStore<Appointment>;

}  // namespace kalvo
