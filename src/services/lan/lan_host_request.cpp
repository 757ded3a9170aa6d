/*
 * Turns failures and values of a LAN request into what the host answers or logs. Both error
 * functions rethrow the stored exception, since its type can be told only in a catch clause; a
 * null pointer must not be passed to them.
 */
#include "services/lan/lan_host_request.h"

#include "core/database/database_error.h"
#include "services/lan/lan_routes.h"

namespace kalvo {

int failureStatus(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LanRefusal& refusal) {
        return refusal.status;
    } catch (const lan::BadRequest&) {
        return 400;
    } catch (const db::DatabaseError& e) {
        switch (db::faultOf(e)) {
        case db::DatabaseFault::unavailable: return 503;
        case db::DatabaseFault::refusedValues: return 400;
        case db::DatabaseFault::other: return 500;
        }
    } catch (...) {
    }
    // Reached from the catch-all above, and also from the switch should a fault match none of its
    // cases.
    return 500;
}

bool isRefusal(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LanRefusal&) {
        return true;
    } catch (...) {
        return false;
    }
}

QByteArray jsonBytes(const lan::Json& body) { return QByteArray::fromStdString(body.dump()); }

LanReply jsonReply(const lan::Json& body, int status) { return LanReply{status, jsonBytes(body), true, {}}; }

std::optional<QString> bearerToken(const QByteArray& authorization) {
    static const QByteArray prefix = QByteArrayLiteral("Bearer ");
    // The match is exact, case and space included: "Bearer abc" gives "abc", while "bearer abc"
    // gives none.
    if (!authorization.startsWith(prefix)) return std::nullopt;
    const QString token = QString::fromUtf8(authorization.mid(prefix.size()));
    if (token.isEmpty()) return std::nullopt;
    return token;
}

QString loggedPath(const QString& path) {
    for (const lan::Route& route : lan::allRoutes()) {
        if (path == QLatin1String(route.path)) return path;
    }
    return QStringLiteral("(another path)");
}

QString loggedMethod(const QByteArray& method) {
    // A method of 20 bytes is shown as its first 16 followed by "...".
    return method.size() <= 16 ? QString::fromLatin1(method) : QString::fromLatin1(method.left(16)) + "...";
}

}  // namespace kalvo
