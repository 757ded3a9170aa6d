// LanClientLink: the receptionist PC's requests to its Doctor PC and what
// they share: the mode this computer is in, which Doctor PC is this
// computer's, the bearer token that PC issued (sent to it and no other),
// and whether it still takes that token. Every answer is read within
// bounds of time and size, and a broken one is a failure.
#pragma once

#include <QObject>
#include <optional>

#include "core/pending.h"
#include "services/lan/lan_wire.h"

class QNetworkAccessManager;
class QNetworkRequest;

namespace kalvo {

class LanClientDiagnostics;
class LocalSettings;

class LanClientLink : public QObject {
    Q_OBJECT
public:
    LanClientLink(LocalSettings& settings, LanClientDiagnostics& diagnostics);
    ~LanClientLink() override;

    LocalSettings& settings() const { return _settings; }
    // A line for the diagnostics card.
    void note(const QString& message) const;

    bool isClientMode() const;
    // Adopted a Doctor PC that answers.
    bool isConnected() const;

    // The Doctor PC of this computer ("http://..."): the address of its
    // last receptionist log-in in this run, else the stored manual address;
    // "" when neither is known. Nothing is sent to or stored from another.
    QString doctorPcHost() const;
    // The Doctor PC refused this computer's log-in: forwards wait until the
    // receptionist logs in again.
    bool needsLogIn() const { return _needsLogIn; }
    // A log-in at `host` gave `token`.
    void takeToken(const QString& token, const QString& host);
    // Adds the token to a request for `base` when `base` issued it.
    void authorize(QNetworkRequest& request, const QString& base) const;

    // One request to the Doctor PC (`customHost` or this computer's); fails
    // with "LAN request failed (status): body" outside 200-299.
    Pending<lan::Json> request(const QString& path, const QByteArray& method = "GET",
                               const std::optional<lan::Json>& body = std::nullopt,
                               const QString& customHost = QString());
    // Whether /health at `base` answers 200 within the ping's time.
    Pending<bool> pingHost(const QString& base);

    static QString normalizeHost(const QString& host);
    static QString stripScheme(const QString& host);

private:
    void markLoggedOut();
    // Requests go to this computer's Doctor PC and nowhere else.
    QString ensureHost() const;

    LocalSettings& _settings;
    LanClientDiagnostics& _diagnostics;
    QNetworkAccessManager* _http = nullptr;
    std::optional<QString> _token;
    // The base address that issued the token: the only one that gets it.
    QString _tokenHost;
    bool _needsLogIn = false;
};

}  // namespace kalvo
