// A receptionist PC's services for the LAN client's tests, over a test's
// own documents and support folders: per-computer settings, the accounts,
// the log-in and the LAN client. Made in init(), dropped in cleanup().
#pragma once

#include <QDir>
#include <QHostAddress>
#include <QTemporaryDir>
#include <memory>

#include "core/box/box_store.h"
#include "core/settings/local_settings.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/login_controller.h"
#include "services/accounts/offline_login_service.h"
#include "services/lan/lan_client_service.h"
#include "services/lan/lan_outbox_box.h"
#include "services/lan/lan_refused_box.h"
#include "support/test_folders.h"
#include "support/wait_pending.h"

namespace kalvo::test {

class ReceptionistServices {
public:
    explicit ReceptionistServices(const QTemporaryDir& root) : _root(root) {}

    // Points the folders at the root; once, in initTestCase.
    void useFolders() {
        setDocumentsDir(_root.filePath(QStringLiteral("documents")));
        setAppSupportDir(_root.filePath(QStringLiteral("support")));
    }

    // The client listens for beacons on `beaconPort` (0: a free one).
    bool make(quint16 beaconPort = 0) {
        settings = std::make_unique<LocalSettings>();
        if (!waitSettled(settings->ready())) return false;
        auth = std::make_unique<LocalAuthService>();
        if (!waitSettled(auth->ready())) return false;
        form = std::make_unique<LoginController>([](const QString&, const QString&) {});
        login = std::make_unique<OfflineLoginService>(*auth, *form, loggedIn);
        client = std::make_unique<LanClientService>(*settings, *auth, *login, loggedIn,
                                                    LanListenPoint{QHostAddress(QHostAddress::LocalHost), beaconPort});
        return true;
    }

    // Everything dropped and its boxes closed; the documents folder emptied.
    bool drop() {
        if (!quit()) return false;
        QDir(_root.filePath(QStringLiteral("documents"))).removeRecursively();
        return true;
    }

    // As the program ends: everything dropped and its boxes closed, their
    // files kept for the next make().
    bool quit() {
        client.reset();
        if (!runQueued() || !waitSettled(settings->writesDone())) return false;
        login.reset();
        form.reset();
        auth.reset();
        settings.reset();
        for (const QString& box : {LocalSettings::kBoxName, QStringLiteral("local_auth"),
                                   QStringLiteral("offline-login"), LanOutboxBox::kBoxName, LanRefusedBox::kBoxName})
            BoxStore::instance().close(box);
        return true;
    }

    std::unique_ptr<LocalSettings> settings;
    std::unique_ptr<LocalAuthService> auth;
    std::unique_ptr<LoginController> form;
    std::unique_ptr<OfflineLoginService> login;
    ObservableState<bool> loggedIn{false};
    std::unique_ptr<LanClientService> client;

private:
    const QTemporaryDir& _root;
};

}  // namespace kalvo::test
