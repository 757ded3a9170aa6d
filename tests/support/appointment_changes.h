// The kinds of change made to the appointments' map that every view kept
// beside it must take as a view made anew has it: an appointment added on a
// day shown or elsewhere, moved to another day, in or out of what is shown or
// to the moment of another, given another patient or other doctors, done,
// archived, unarchived or deleted, several changed in a batch made silently,
// and several changes whose notices arrive after the last of them. Each test
// names the records and moments of its own clinic in a ClinicChanges.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <QTest>
#include <functional>
#include <initializer_list>
#include <optional>

#include "core/observable_dict.h"
#include "features/appointments/appointment.h"

namespace kalvo::test {

// The stored appointment `id` given a new date.
struct AppointmentMoved {
    QString id;
    QDateTime date;
};

struct AppointmentGivenPatient {
    QString id;
    QString patient;
};

struct AppointmentGivenDoctors {
    QString id;
    QStringList doctors;
};

struct AppointmentDone {
    QString id;
    // What is paid by then, where the change says.
    std::optional<double> paid;
};

// Made silently, then one notice naming the moved, the added and the removed.
struct AppointmentBatch {
    AppointmentMoved moved;
    Appointment added;
    QString addedBefore;
    QString removed;
};

// Each step with its own notice, all made before the first notice arrives.
struct AppointmentSteps {
    Appointment added;
    // Where the added one is placed in the map's order; empty: where it went.
    QString addedBefore;
    QString removed;
};

// What each named change does in one test's clinic. A change left empty
// (no id) is the test's own to make, or one it does not make.
struct ClinicChanges {
    Appointment add{};
    Appointment addElsewhere{};
    AppointmentMoved moveDay{};
    AppointmentMoved moveIn{};
    AppointmentMoved moveOut{};
    AppointmentMoved tie{};
    AppointmentGivenPatient patient{};
    AppointmentGivenDoctors doctorOut{};
    AppointmentGivenDoctors doctorIn{};
    AppointmentDone done{};
    QString archive{};
    QString unarchive{};
    QString deleted{};
    AppointmentBatch batch{};
    AppointmentSteps several{};
};

// One row of a table of such changes: its name, the change it makes, and
// whether the view is to be made anew from the whole map after it.
struct AppointmentChangeRow {
    const char* name;
    const char* change;
    bool anew = false;
};

// The columns "change" and `anewColumn`, and a row for each change.
inline void addAppointmentChangeRows(const char* anewColumn, std::initializer_list<AppointmentChangeRow> rows) {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>(anewColumn);
    for (const AppointmentChangeRow& row : rows) QTest::newRow(row.name) << QString::fromLatin1(row.change) << row.anew;
}

// The same with a column between, of what else the row sets up.
template <class Also>
struct AppointmentChangeRowWith {
    const char* name;
    const char* change;
    Also also;
    bool anew = false;
};

template <class Also>
void addAppointmentChangeRows(const char* alsoColumn, const char* anewColumn,
                              std::initializer_list<AppointmentChangeRowWith<Also>> rows) {
    QTest::addColumn<QString>("change");
    QTest::addColumn<Also>(alsoColumn);
    QTest::addColumn<bool>(anewColumn);
    for (const AppointmentChangeRowWith<Also>& row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.change) << row.also << row.anew;
}

// How one record is written: the map's own set unless the test writes
// through the store and checks what the write gives.
using AppointmentWrite = std::function<void(const Appointment&)>;

namespace detail {

template <class Edit>
void editStored(ObservableDict<Appointment>& dict, const AppointmentWrite& write, const QString& id, Edit edit) {
    const Appointment* stored = dict.find(id);
    if (!stored) {
        QTest::qFail(qPrintable(QStringLiteral("no stored appointment %1 to change").arg(id)), __FILE__, __LINE__);
        return;
    }
    Appointment a = *stored;
    edit(a);
    write(a);
}

}  // namespace detail

// Makes the change named `change` (a field name of ClinicChanges, "delete"
// for `deleted`) as the test's clinic gives it; false where the name is none
// of them or the clinic leaves that change out, for the test to make its own.
inline bool makeAppointmentChange(const QString& change, const ClinicChanges& c, ObservableDict<Appointment>& dict,
                                  AppointmentWrite write = {}) {
    if (!write) write = [&dict](const Appointment& a) { dict.set(a); };
    const auto edit = [&](const QString& id, auto how) { detail::editStored(dict, write, id, how); };
    const auto move = [&](const AppointmentMoved& m) { edit(m.id, [&](Appointment& a) { a.date = m.date; }); };
    const auto doctors = [&](const AppointmentGivenDoctors& d) {
        edit(d.id, [&](Appointment& a) { a.operatorsIDs = d.doctors; });
    };
    const auto archived = [&](const QString& id, bool to) { edit(id, [to](Appointment& a) { a.archived = to; }); };
    const auto given = [](const QString& id, const auto& make) {
        if (id.isEmpty()) return false;
        make();
        return true;
    };
    if (change == QLatin1String("add")) return given(c.add.id, [&] { write(c.add); });
    if (change == QLatin1String("addElsewhere")) return given(c.addElsewhere.id, [&] { write(c.addElsewhere); });
    if (change == QLatin1String("moveDay")) return given(c.moveDay.id, [&] { move(c.moveDay); });
    if (change == QLatin1String("moveIn")) return given(c.moveIn.id, [&] { move(c.moveIn); });
    if (change == QLatin1String("moveOut")) return given(c.moveOut.id, [&] { move(c.moveOut); });
    if (change == QLatin1String("tie")) return given(c.tie.id, [&] { move(c.tie); });
    if (change == QLatin1String("patient")) {
        return given(c.patient.id, [&] { edit(c.patient.id, [&](Appointment& a) { a.patientID = c.patient.patient; }); });
    }
    if (change == QLatin1String("doctorOut")) return given(c.doctorOut.id, [&] { doctors(c.doctorOut); });
    if (change == QLatin1String("doctorIn")) return given(c.doctorIn.id, [&] { doctors(c.doctorIn); });
    if (change == QLatin1String("done")) {
        return given(c.done.id, [&] {
            edit(c.done.id, [&](Appointment& a) {
                a.isDone = true;
                if (c.done.paid) a.paid = *c.done.paid;
            });
        });
    }
    if (change == QLatin1String("archive")) return given(c.archive, [&] { archived(c.archive, true); });
    if (change == QLatin1String("unarchive")) return given(c.unarchive, [&] { archived(c.unarchive, false); });
    if (change == QLatin1String("delete")) return given(c.deleted, [&] { dict.remove(c.deleted); });
    if (change == QLatin1String("batch")) {
        const AppointmentBatch& b = c.batch;
        return given(b.moved.id, [&] {
            std::optional<Appointment> moved;
            detail::editStored(
                dict, [&](const Appointment& a) { moved = a; }, b.moved.id,
                [&](Appointment& a) { a.date = b.moved.date; });
            if (!moved) return;
            dict.silently([&] {
                dict.set(*moved);
                dict.set(b.added);
                dict.moveBefore(b.added.id, b.addedBefore);
                dict.remove(b.removed);
            });
            dict.notifyViewOf(QStringList{b.moved.id, b.added.id, b.removed});
        });
    }
    if (change == QLatin1String("several")) {
        const AppointmentSteps& s = c.several;
        return given(s.added.id, [&] {
            dict.set(s.added);
            if (!s.addedBefore.isEmpty()) dict.moveBefore(s.added.id, s.addedBefore);
            dict.remove(s.removed);
        });
    }
    return false;
}

}  // namespace kalvo::test
