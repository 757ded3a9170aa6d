#include "services/url_opener/url_opener.h"

#include <QDesktopServices>

namespace kalvo {

namespace {

std::function<void(const QUrl&)>& opener() {
    static std::function<void(const QUrl&)> f;
    return f;
}

QUrl linkWith(const QString& scheme, const QString& path) {
    QUrl url;
    url.setScheme(scheme);
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

}  // namespace

QUrl telLink(const QString& phoneNumber) { return linkWith(QStringLiteral("tel"), phoneNumber); }

QUrl mailtoLink(const QString& address) { return linkWith(QStringLiteral("mailto"), address); }

void openExternalLink(const QUrl& url) {
    if (opener()) {
        opener()(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void setExternalLinkOpenerForTests(std::function<void(const QUrl&)> f) { opener() = std::move(f); }

}  // namespace kalvo
