// The launch state: whether someone is logged in, whether this is the hosted
// demonstration, and the width of the latest layout pass.
#pragma once

#include <QUrl>

#include "core/observable.h"

namespace kalvo {

class Launch {
public:
    // Host name of the hosted demonstration's base address.
    static inline const QString kDemoHostName = QStringLiteral("demo.kalvo.app");

    explicit Launch(const QUrl& baseAddress);

    // Set by the log-in, registration and receptionist flows, cleared by log-out.
    ObservableState<bool> loggedIn{false};
    // Fixed at creation; a desktop installation's base address has no host.
    const bool isDemo;
    // Written by the root layout at each pass; read by its back handling.
    double layoutWidth = 0;

    static bool isDemoAddress(const QUrl& baseAddress);
    // The running program's own base address: its folder as a file address.
    static QUrl applicationBaseAddress();
};

Launch& launch();

}  // namespace kalvo
