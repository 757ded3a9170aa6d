// Patient: one patient of the clinic: contact details, tags, notes, one
// note per tooth, a medical overview and a profile picture, plus what is
// derived from the patient's appointments (payments, last visit). The name
// is the base title.
#pragma once

#include <QList>
#include <QMap>
#include <QStringList>
#include <optional>

#include "core/model.h"
#include "features/appointments/appointment.h"
#include "features/wiring/record_context.h"

namespace kalvo {

// What the labels of every patient in a list read once: the present
// moment, whether the user may see payments, and the label texts.
struct PatientLabelContext {
    // As of now, for the current user and interface language.
    static PatientLabelContext current();

    // Now on the wall clock (wall_clock::msOf).
    qint64 nowWallClockMs = 0;
    int year = 0;
    bool showsPayments = false;
    QString daysAgo;
    QString noVisits;
    QString underpaid;
    QString overpaid;
};

class Patient : public Model {
public:
    Patient();

    // Plain keys; the medical texts, the antibiotic flag and the profile
    // photo also under their camel-case names (see the field table). Tags
    // and teeth as a list/map or as its JSON text.
    static Patient fromJson(const Json& map);

    int birth;  // the year; the current year - 18 by default
    int gender = 0;  // 0 female, 1 male
    QString phone;
    QString email;
    QString address;
    QStringList tags;
    QString notes;
    // Tooth number to note.
    QMap<QString, QString> teeth;
    QString medicalHistory;
    QString allergies;
    QString medications;
    QString medicalAlerts;
    QString bloodPressure;
    QString emergencyContact;
    bool requiresAntibiotic = false;
    bool pregnant = false;
    bool smoker = false;
    // The profile picture's file name, "" for none.
    QString profileImage;

    // Sparse: only what differs from a new patient made at the call.
    Json toJson() const override;
    // The JSON form as the LAN client forwards it: with what the Doctor PC
    // cannot do without (the birth year) even at its default.
    Json toForwardedJson() const;
    // Every column; tags and teeth as JSON text, "title" always.
    Json toDatabaseJson() override;

    LabelMap labels() const override;
    // The same, with what every patient of a list shares read once; reads
    // nothing but this patient and the appointments index, so a long list
    // may make them on several threads.
    LabelMap labels(const PatientLabelContext& context) const;
    // The keys of those labels, in their order, without their texts,
    // after those `keys` holds.
    void labelKeys(const PatientLabelContext& context, QStringList& keys) const;
    std::optional<QString> avatar() const override;
    // The first appointment with a photo, for the avatar's folder.
    std::optional<QString> imageRowId() const override;

    // The current year - birth.
    int age() const;
    // From the appointments index, archived ones only while shown, earliest
    // first; kept until the index is rebuilt or the switch changes.
    QList<Appointment> allAppointments() const;
    // The id of the first of allAppointments(), read without the list;
    // empty without one.
    QString firstAppointmentId() const;
    QList<Appointment> doneAppointments() const;
    double paymentsMade() const;
    double pricesGiven() const;
    double outstandingPayments() const;
    bool underPaid() const;
    bool overPaid() const;
    // Whole days on the wall clock from the latest done appointment to now;
    // none without one.
    std::optional<qint64> daysSinceLastAppointment() const;

    bool operator==(const Patient&) const = default;

private:
    // The birth year comes from the map, or from the clock only when it
    // has none.
    explicit Patient(Reading reading) : Model(reading), birth(0) {}
    // Hands `put` each label's key and a maker of its text, in order.
    template <class Put>
    void eachLabel(const PatientLabelContext& context, Put put) const;

    ContextCache<QList<Appointment>> _allAppointments;
    ContextCache<QList<Appointment>> _doneAppointments;
};

}  // namespace kalvo
