/*
 * Decides from the host of a base address whether this run is the demonstration, and keeps the one
 * launch state.
 */
#include "services/app_state/launch.h"

#include <QCoreApplication>

namespace kalvo {

Launch::Launch(const QUrl& baseAddress) : isDemo(isDemoAddress(baseAddress)) {}

bool Launch::isDemoAddress(const QUrl& baseAddress) {
    return baseAddress.host().compare(kDemoHostName, Qt::CaseInsensitive) == 0;
}

QUrl Launch::applicationBaseAddress() {
    // The closing slash makes the address name the folder itself, so relative addresses resolve
    // inside it.
    return QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

Launch& launch() {
    static Launch instance(Launch::applicationBaseAddress());
    return instance;
}

}  // namespace kalvo
