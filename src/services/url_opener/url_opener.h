// Opening "tel:" and "mailto:" links with the system's default handler.
// Links are built with QUrl (fixed scheme, the text percent-encoded as the
// path), never by pasting text into a URL.
#pragma once

#include <QUrl>

#include "utils/seam.h"

namespace kalvo {

// "tel:" + the number as given.
QUrl telLink(const QString& phoneNumber);
// "mailto:" + the address as given.
QUrl mailtoLink(const QString& address);

// What opens links, behind the link opener seam; tests record the links
// instead of opening them.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Does not wait and reports nothing.
    virtual void open(const QUrl& url) = 0;
};

// The system's default handler of each scheme.
class DesktopLinkOpener : public LinkOpener {
public:
    void open(const QUrl& url) override;
};

// The link opener slot; start-up installs the desktop's.
Seam<LinkOpener>& linkOpenerSeam();

// Asks the installed opener to open the link.
void openExternalLink(const QUrl& url);

}  // namespace kalvo
