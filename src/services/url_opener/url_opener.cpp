/*
 * Builds tel: and mailto: links from plain text and hands links to the opener held in one shared
 * slot, by default the desktop's.
 */
#include "services/url_opener/url_opener.h"

#include <QDesktopServices>

namespace kalvo {

namespace {

Seam<LinkOpener> slot(QStringLiteral("link opener"),
                      [] { return std::shared_ptr<LinkOpener>(std::make_shared<DesktopLinkOpener>()); });

QUrl linkWith(const QString& scheme, const QString& path) {
    QUrl url;
    url.setScheme(scheme);
    // DecodedMode takes the text literally: a percent sign in it is encoded as %25, not read as an
    // escape.
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

}  // namespace

QUrl telLink(const QString& phoneNumber) { return linkWith(QStringLiteral("tel"), phoneNumber); }

QUrl mailtoLink(const QString& address) { return linkWith(QStringLiteral("mailto"), address); }

void DesktopLinkOpener::open(const QUrl& url) { QDesktopServices::openUrl(url); }

Seam<LinkOpener>& linkOpenerSeam() { return slot; }

void openExternalLink(const QUrl& url) { slot().open(url); }

}  // namespace kalvo
