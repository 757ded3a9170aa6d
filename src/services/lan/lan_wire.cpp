// The bodies that are no record: a request body as it is read, the error,
// health and id replies, the log-in request, and the list rule.
#include "services/lan/lan_wire.h"

#include <QStringDecoder>

#include "core/json_readers.h"
#include "services/lan/lan_wire_values.h"

namespace kalvo::lan {

using values::refuse;
using values::textFormOr;

Json errorBody(const QString& message) {
    Json body = Json::object();
    body["error"] = message.toStdString();
    return body;
}

Json healthBody(const QString& mode, bool isAdmin, int clients) {
    Json body = Json::object();
    body["status"] = "ok";
    body["mode"] = mode.toStdString();
    body["isAdmin"] = isAdmin;
    body["clients"] = clients;
    return body;
}

Json idBody(const QString& id) {
    Json body = Json::object();
    body["id"] = id.toStdString();
    return body;
}

LoginRequest decodeLoginRequest(const Json& body) {
    // A username sent as the number 12 is read as "12", since other types are taken by their JSON
    // text.
    return {QString::fromStdString(textFormOr(body, "username")), QString::fromStdString(textFormOr(body, "password"))};
}

Json encodeLoginRequest(const QString& username, const QString& password) {
    Json body = Json::object();
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    return body;
}

Json decodeBody(const QByteArray& body) {
    // Stateless makes a sequence cut off at the end of the body an error too, instead of keeping
    // it for a next call.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(body);
    if (decoder.hasError()) refuse(QStringLiteral("The request body is not UTF-8"));
    // The decoded text serves only the UTF-8 and blank checks; the parser below reads the raw
    // bytes.
    if (text.trimmed().isEmpty()) return Json::object();
    // The decoder's own messages quote the input (a number, a password).
    PeerJson read = parsePeerJson(std::string_view(body.constData(), size_t(body.size())));
    if (read.fault == PeerJson::Fault::tooDeep)
        refuse(QStringLiteral("The request body nests more than %1 levels deep").arg(kPeerJsonDepth));
    if (read.fault == PeerJson::Fault::notJson) refuse(QStringLiteral("The request body is not JSON"));
    // Valid JSON such as [1] or "a" ends here, so callers can look up keys without checking for an
    // object.
    if (!read.value.is_object()) refuse(QStringLiteral("Invalid JSON payload"));
    return std::move(read.value);
}

Json listColumn(const Json* value) {
    // The empty list is the text "[]", not a JSON array, because the column holds lists as text.
    // An array ["a","b"] likewise becomes its dump, while a text passes through without being
    // encoded a second time.
    if (!value || value->is_null()) return "[]";
    if (value->is_array()) return value->dump();
    return *value;
}

}  // namespace kalvo::lan
