// The LAN API's routes, declared once for both sides: the method and path
// a receptionist PC asks on, the permission the Doctor PC wants for it, the
// table it reads or writes and how its records travel. The host dispatches
// by it and the client asks by it, each naming a route by its id.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <span>

#include "core/database/db_types.h"
#include "services/lan/lan_wire.h"

namespace kalvo::lan {

enum class RouteId {
    health,
    login,
    webSocket,
    users,
    doctors,
    patients,
    appointments,
    postPatient,
    postAppointment,
};

// How a list travels: the host's query and, where the query does not give
// each element's wire form already, the row's conversion to it; on the
// receptionist PC, an element's conversion to the row it stores.
struct ListCodec {
    QString (*query)();
    Json (*toWire)(const db::Row&);
    db::Row (*fromWire)(const Json&, qint64 nowMs);
};

// How a posted record becomes its row on the Doctor PC.
struct PostCodec {
    db::Row (*fromPost)(const Json& body, const QString& id, qint64 nowMs);
    void (*requireReadable)(const db::Row&);
    std::optional<db::Row> (*changesOverBase)(const Json& body, const db::Row& posted);
    // The record names a patient that must exist.
    bool namesPatient;
};

struct Route {
    RouteId id;
    // None: any method.
    const char* method;
    const char* path;
    // Whether a token this computer issued is needed, and the user's
    // permission on top (none: any user).
    bool guarded;
    const char* permission;
    // The table read or written, and the key of a list reply; none for
    // routes without records.
    const char* table;
    const char* key;
    const ListCodec* list;
    const PostCodec* post;
};

const Route& route(RouteId id);
// The route of a request; none when no route has its method and path.
const Route* routeFor(const QByteArray& method, const QString& path);
// Every route, for what lists them all.
std::span<const Route> allRoutes();

}  // namespace kalvo::lan
