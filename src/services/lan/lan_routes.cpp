/*
 * Holds the one table of LAN routes, each row joining a path and method to its guard, permission,
 * table and the codecs for its records. route() finds a row by id and routeFor() by the method and
 * path of a request; both hand out rows of the constant table itself, so the results stay valid
 * for the whole run.
 */
#include "services/lan/lan_routes.h"

#include <array>

namespace kalvo::lan {

namespace {

constexpr ListCodec kUserList{&userListQuery, &userToWire, &userRowFromWire};
constexpr ListCodec kDoctorList{&doctorListQuery, &doctorToWire, &doctorRowFromWire};
// Their queries give each row as its wire object already.
constexpr ListCodec kPatientList{&patientListQuery, nullptr, &patientRowFromWire};
constexpr ListCodec kAppointmentList{&appointmentListQuery, nullptr, &appointmentRowFromWire};

constexpr PostCodec kPatientPost{&patientRowFromPost, &requireReadablePatient, &patientChangesOverBase, false};
constexpr PostCodec kAppointmentPost{&appointmentRowFromPost, &requireReadableAppointment,
                                     &appointmentChangesOverBase, true};

// id, method, path, guarded, permission, table, key, list, post
constexpr std::array<Route, 9> kRoutes{{
    {RouteId::health, nullptr, "/health", false, nullptr, nullptr, nullptr, nullptr, nullptr},
    {RouteId::login, "POST", "/auth/login", false, nullptr, nullptr, nullptr, nullptr, nullptr},
    {RouteId::webSocket, nullptr, "/ws", true, nullptr, nullptr, nullptr, nullptr, nullptr},
    {RouteId::users, "GET", "/users/sync", true, nullptr, "users", "users", &kUserList, nullptr},
    {RouteId::doctors, "GET", "/doctors/sync", true, nullptr, "doctors", "doctors", &kDoctorList, nullptr},
    {RouteId::patients, "GET", "/patients/basic", true, "patients", "patients", "patients", &kPatientList, nullptr},
    {RouteId::appointments, "GET", "/appointments/basic", true, "appointments", "appointments", "appointments",
     &kAppointmentList, nullptr},
    {RouteId::postPatient, "POST", "/patients/basic", true, "patients", "patients", nullptr, nullptr, &kPatientPost},
    {RouteId::postAppointment, "POST", "/appointments/basic", true, "appointments", "appointments", nullptr, nullptr,
     &kAppointmentPost},
}};

// route() uses the id as an index, so a row out of place would hand out another route; comparing
// each id with its position while compiling rules that out.
constexpr bool standInTheirIdsOrder() {
    for (size_t i = 0; i < kRoutes.size(); ++i) {
        if (size_t(kRoutes[i].id) != i) return false;
    }
    return true;
}
static_assert(standInTheirIdsOrder(), "each route stands at the place of its id");

}  // namespace

const Route& route(RouteId id) { return kRoutes[size_t(id)]; }

// The path must match exactly, and a route with a null method takes any. GET and POST on
// "/patients/basic" thus reach different rows, while DELETE there gives null, the same as an
// unknown path.
const Route* routeFor(const QByteArray& method, const QString& path) {
    for (const Route& r : kRoutes) {
        if (path == QLatin1String(r.path) && (!r.method || method == r.method)) return &r;
    }
    return nullptr;
}

std::span<const Route> allRoutes() { return kRoutes; }

}  // namespace kalvo::lan
