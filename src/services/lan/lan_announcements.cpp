// The discovery beacon the Doctor PC sends, and the change notice its
// WebSockets carry.
#include <QStringDecoder>

#include "core/json_readers.h"
#include "services/lan/lan_wire.h"
#include "services/lan/lan_wire_values.h"

namespace kalvo::lan {

using values::find;
using values::textForm;

// The text goes out as UTF-8, the encoding decodeBeacon() insists on before it parses anything.
QByteArray encodeBeacon(const QString& mode, qint64 timestampMs) {
    Json beacon = Json::object();
    beacon["service"] = kServiceName;
    beacon["port"] = kHttpPort;
    beacon["mode"] = mode.toStdString();
    beacon["timestamp"] = timestampMs;
    return QByteArray::fromStdString(beacon.dump());
}

BeaconReading decodeBeacon(const QByteArray& datagram) {
    BeaconReading reading;
    // Stateless makes a character cut off at the datagram's end an error instead of keeping it for
    // a next call. Decoding runs when the result becomes a QString, so hasError() may only be
    // asked after that.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(datagram);
    if (decoder.hasError()) {
        reading.kind = BeaconReading::Kind::invalid;
        reading.error = QStringLiteral("The datagram is not UTF-8");
        return reading;
    }
    PeerJson parsed = parsePeerJson(datagram.toStdString());
    if (!parsed.ok()) {
        reading.kind = BeaconReading::Kind::invalid;
        reading.error = parsed.fault == PeerJson::Fault::tooDeep ? QStringLiteral("The datagram nests too deeply")
                                                                 : QStringLiteral("The datagram is not JSON");
        return reading;
    }
    const Json& beacon = parsed.value;
    const Json* service = find(beacon, "service");
    // Valid JSON from some other service is no error: the reading goes back as it was constructed,
    // without an error text.
    if (!service || !service->is_string() || service->get<std::string>() != kServiceName) return reading;
    reading.kind = BeaconReading::Kind::accepted;
    const Json* port = find(beacon, "port");
    // Only whole numbers from 1 to 65535 are taken. 0, 70000 or a port sent as text leave
    // reading.port at its initial value, yet the beacon stays accepted.
    if (port && port->is_number_integer() && port->get<std::int64_t>() > 0 && port->get<std::int64_t>() <= 65535)
        reading.port = quint16(port->get<std::int64_t>());
    // Kept apart from the checked port: a port of 70000 is refused above but still has its text
    // here, and a missing one is given as kHttpPort.
    reading.portText = port ? textForm(*port) : QString::number(kHttpPort);
    return reading;
}

QByteArray encodeChangeNotice(const QString& dataType, qint64 timestampMs) {
    Json notice = Json::object();
    notice["type"] = "data_changed";
    notice["dataType"] = dataType.toStdString();
    notice["timestamp"] = timestampMs;
    return QByteArray::fromStdString(notice.dump());
}

// An empty optional means the message is no change notice. A notice without "dataType" gives an
// empty string instead, so the caller still synchronises on it.
std::optional<QString> decodeChangeNotice(const QByteArray& message) {
    const PeerJson parsed = parsePeerJson(message.toStdString());
    if (!parsed.ok()) return std::nullopt;
    const Json& notice = parsed.value;
    const Json* type = find(notice, "type");
    if (!type || !type->is_string() || type->get<std::string>() != "data_changed") return std::nullopt;
    const Json* dataType = find(notice, "dataType");
    return dataType ? textForm(*dataType) : QString();
}

}  // namespace kalvo::lan
