// The Doctor PC's LAN host for the tests that talk to it over loopback: a
// clinic of the tests with this computer's settings and the accounts
// service ready, and the host on a free port of 127.0.0.1 with its beacon
// sent to a loopback port. A test class derives from it, opens the clinic
// in init() and closes it in cleanup().
#pragma once

#include <QTest>
#include <memory>

#include "core/box/box_store.h"
#include "core/settings/local_settings.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/local_auth_service.h"
#include "services/lan/lan_host_service.h"
#include "services/lan/lan_tokens.h"

namespace kalvo::test {

class LanHostFixture {
protected:
    enum class HostStart {
        now,         // started at once, whatever the settings say
        bySettings,  // initialised: started as this computer's settings ask
    };

    void openClinic() {
        _clinic = std::make_unique<AccountsFixture>();
        _settings = std::make_shared<LocalSettings>();
        AccountsFixture::await(_settings->ready());
        _auth = _clinic->startAuth();
    }

    // A host in place of the one running (stopped first), on a free port,
    // its beacon sent to `beaconPort` on loopback.
    void startHost(quint16 beaconPort, HostStart start = HostStart::now,
                   const LanHostLimits& limits = LanHostLimits()) {
        stopHost();
        LanHostService::Endpoints endpoints;
        endpoints.listenAddress = QHostAddress(QHostAddress::LocalHost);
        endpoints.port = 0;
        endpoints.beaconAddress = QHostAddress(QHostAddress::LocalHost);
        endpoints.beaconPort = beaconPort;
        _host = std::make_unique<LanHostService>(*_settings, *_auth, endpoints, limits);
        if (start == HostStart::now) {
            AccountsFixture::await(_host->startHost());
            QVERIFY(_host->isRunning());
        } else {
            AccountsFixture::await(_host->initialize());
            QTRY_VERIFY(_host->isRunning());
        }
    }
    void stopHost() {
        if (_host) AccountsFixture::await(_host->stopHost());
        _host.reset();
    }

    // The host stops, this computer's settings are written, the boxes close
    // and the clinic goes.
    void closeClinic() {
        stopHost();
        AccountsFixture::await(_settings->writesDone());
        _settings.reset();
        _auth.reset();
        BoxStore::instance().close(LanTokens::kBoxName);
        BoxStore::instance().close(LocalSettings::kBoxName);
        _clinic.reset();
    }

    std::unique_ptr<AccountsFixture> _clinic;
    std::shared_ptr<LocalSettings> _settings;
    std::shared_ptr<LocalAuthService> _auth;
    std::unique_ptr<LanHostService> _host;
};

}  // namespace kalvo::test
