#include "services/lan/lan_host_dispatch.h"

#include "core/database/database_helper.h"
#include "services/lan/lan_host_login.h"
#include "services/lan/lan_posted_records.h"
#include "services/lan/lan_routes.h"
#include "services/lan/lan_tokens.h"
#include "utils/logger.h"

namespace kalvo {

namespace {

// A list reply as it is written: each batch of rows goes through a text
// that is used again for the next, into the body, which is allocated once
// for a usual list and never copied afterwards.
struct WireList {
    QByteArray body;
    std::string rows;
    bool empty = true;
};

// Room for a thousand rows of a usual patient or appointment.
constexpr qsizetype kWireListRoom = 768 * 1024;

Pending<LanReply> convertedList(const QString& sql, const char* key, lan::Json (*toWire)(const db::Row&)) {
    return db::DatabaseHelper::database()
        .then([sql](const db::Database& database) { return database.query(sql); })
        .then([key, toWire](const db::Rows& rows) {
            lan::Json list = lan::Json::array();
            for (const auto& row : rows) list.push_back(toWire(row));
            lan::Json body = lan::Json::object();
            body[key] = std::move(list);
            return jsonReply(body);
        });
}

// A list whose select list is already its wire form, written straight
// from the rows.
Pending<LanReply> wireList(const QString& sql, const char* key) {
    const QByteArray opening = QByteArray("{\"") + key + "\":[";
    return db::DatabaseHelper::database()
        .then([sql, opening](const db::Database& database) {
            return database.foldQuery(
                sql, {}, 256,
                [opening] {
                    WireList list;
                    list.body.reserve(kWireListRoom);
                    list.body += opening;
                    return list;
                },
                [](WireList& list, db::RowBatch&& batch) {
                    list.rows.clear();
                    for (size_t i = 0; i < batch.size(); ++i) {
                        if (!list.empty) list.rows += ',';
                        list.empty = false;
                        batch.appendJson(i, list.rows);
                    }
                    list.body.append(list.rows.data(), qsizetype(list.rows.size()));
                },
                [](WireList&& list) {
                    list.body += "]}";
                    return std::move(list.body);
                });
        })
        .then([](const QByteArray& body) { return LanReply{200, body, true, {}}; });
}

}  // namespace

Pending<LanReply> LanHostDispatch::handle(const LanRequest& request) {
    if (!request.route) return Pending<LanReply>::resolved(jsonReply(lan::errorBody(QStringLiteral("Not Found")), 404));
    const lan::Route& route = *request.route;
    if (route.list) {
        return authorize(request.authorization, route.permission).then(&_lifetime, [this, &route](const QString&) {
            return list(route);
        });
    }
    switch (route.id) {
    case lan::RouteId::login: return _login.logIn(request);
    case lan::RouteId::webSocket:
        // A WebSocket upgrade never reaches the queue: this is a plain request.
        return authorize(request.authorization, nullptr).then([](const QString&) {
            logger(QStringLiteral("LAN Host: WebSocket upgrade failed: not a WebSocket upgrade request"));
            return LanReply{400, QByteArray(), false, {}};
        });
    default: break;
    }
    return Pending<LanReply>::resolved(jsonReply(lan::errorBody(QStringLiteral("Not Found")), 404));
}

Pending<LanReply> LanHostDispatch::list(const lan::Route& route) {
    const lan::ListCodec& codec = *route.list;
    if (codec.toWire) return convertedList(codec.query(), route.key, codec.toWire);
    return wireList(codec.query(), route.key);
}

Pending<QString> LanHostDispatch::authorize(const QByteArray& authorization, const char* permission) {
    const auto token = bearerToken(authorization);
    const auto owner = token ? _tokens.owner(*token) : std::nullopt;
    if (!owner) return Pending<QString>::failedWith(LanRefusal(401, QStringLiteral("Unauthorized")));
    const QString userId = owner->userId;
    return db::DatabaseHelper::database()
        .then([userId](const db::Database& database) {
            return database.query(lan::callerRowQuery(), {userId.toStdString()});
        })
        .then(&_lifetime, [this, token = *token, owner = *owner, permission](const db::Rows& rows) {
            const int refusal = lan::callerRefusal(rows, owner, permission);
            // The user was deleted or has a new password: the token is dead.
            if (refusal == 401) _tokens.revoke(token).catchError([](std::exception_ptr) {});
            if (refusal == 401) throw LanRefusal(401, QStringLiteral("Unauthorized"));
            if (refusal == 403) throw LanRefusal(403, QStringLiteral("Forbidden"));
            return owner.userId;
        });
}

}  // namespace kalvo
