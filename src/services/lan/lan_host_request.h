// What the Doctor PC's host passes between its parts for one HTTP request:
// the request as read, the reply to write, a refusal and the status a
// failure is answered with, and the forms the log shows of a request.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

#include "core/errors.h"
#include "services/lan/lan_wire.h"

namespace kalvo {

class LanConnection;

namespace lan {
struct Route;
}

struct LanRequest {
    QPointer<LanConnection> connection;
    QByteArray method;
    QString path;
    // Its route; none for a method and path no route has.
    const lan::Route* route = nullptr;
    QString peer;
    QByteArray authorization;
    QByteArray body;
    bool closeAfter = false;
};

struct LanReply {
    int status = 200;
    QByteArray body;
    bool json = true;
    // Runs once the reply is written.
    std::function<void()> after;
};

// A request refused before its handler ran: answered with its status and
// message, and not logged.
class LanRefusal : public KalvoError {
public:
    LanRefusal(int status, const QString& message) : KalvoError(message), status(status) {}
    int status;
};

// The status of a request that failed: a refusal's own; 400 for a body
// refused, by this host or by a column; 503 while the database cannot take
// the work (the receptionist PC sends it again); 500 for anything else.
int failureStatus(const std::exception_ptr& error);
bool isRefusal(const std::exception_ptr& error);

QByteArray jsonBytes(const lan::Json& body);
// A JSON reply of `status`.
LanReply jsonReply(const lan::Json& body, int status = 200);

// The token of an "authorization" header "Bearer <token>"; none otherwise.
std::optional<QString> bearerToken(const QByteArray& authorization);

// A path for the log: one of the routes, never the query or another path,
// which may hold anything.
QString loggedPath(const QString& path);
// A method for the log, kept to a short word.
QString loggedMethod(const QByteArray& method);

}  // namespace kalvo
