#include "services/app_state/version_service.h"

#include <QRegularExpression>

namespace kalvo {

namespace {

std::function<Pending<QString>()>& versionReader() {
    static std::function<Pending<QString>()> reader;
    return reader;
}

}  // namespace

QString stampedVersion() {
#ifdef KALVO_VERSION
    return QStringLiteral(KALVO_VERSION);
#else
    return QString();
#endif
}

Pending<QString> readApplicationVersion() {
    if (versionReader()) {
        try {
            return versionReader()();
        } catch (...) {
            return Pending<QString>::failed(std::current_exception());
        }
    }
    static const QRegularExpression versionForm(QStringLiteral("^\\d+(\\.\\d+){0,3}$"));
    const QString stamped = stampedVersion().trimmed();
    if (!versionForm.match(stamped).hasMatch())
        return Pending<QString>::failedWith(KalvoError(QStringLiteral("No version information in this build")));
    return Pending<QString>::resolved(stamped);
}

void setApplicationVersionReaderForTests(std::function<Pending<QString>()> reader) {
    versionReader() = std::move(reader);
}

VersionService::VersionService() { update(); }

void VersionService::update() {
    readApplicationVersion().subscribe([this](const QString& text) { current.set(text); },
                                       [this](std::exception_ptr) { current.set(kUnknownVersion); });
}

VersionService& version() {
    static VersionService instance;
    return instance;
}

}  // namespace kalvo
