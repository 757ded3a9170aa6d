/*
 * Reads the build's version text through a replaceable reader and publishes it as an observable
 * value. A failed read travels in the Pending until update turns it into the unknown version, so
 * followers of current get a text either way.
 */
#include "services/app_state/version_service.h"

#include <QRegularExpression>

namespace kalvo {

namespace {

Seam<VersionReader> slot(QStringLiteral("version reader"),
                         [] { return std::shared_ptr<VersionReader>(std::make_shared<StampedVersionReader>()); });

}  // namespace

QString stampedVersion() {
#ifdef KALVO_VERSION
    return QStringLiteral(KALVO_VERSION);
#else
    return QString();
#endif
}

Pending<QString> StampedVersionReader::read() {
    static const QRegularExpression versionForm(QStringLiteral("^\\d+(\\.\\d+){0,3}$"));
    const QString stamped = stampedVersion().trimmed();
    if (!versionForm.match(stamped).hasMatch())
        return Pending<QString>::failedWith(KalvoError(QStringLiteral("No version information in this build")));
    return Pending<QString>::resolved(stamped);
}

Seam<VersionReader>& versionReaderSeam() { return slot; }

Pending<QString> readApplicationVersion() {
    // A reader may throw before it has a Pending to return; the catch turns that into a failed
    // one, so subscribers meet a single kind of failure.
    try {
        return slot().read();
    } catch (...) {
        return Pending<QString>::failed(std::current_exception());
    }
}

VersionService::VersionService() { update(); }

void VersionService::update() {
    readApplicationVersion().subscribe(
        &_lifetime, [this](const QString& text) { current.set(text); },
        [this](std::exception_ptr) { current.set(kUnknownVersion); });
}

VersionService& version() {
    static VersionService instance;
    return instance;
}

}  // namespace kalvo
