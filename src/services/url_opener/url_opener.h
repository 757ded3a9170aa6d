// Opening "tel:" and "mailto:" links with the system's default handler.
// Links are built with QUrl (fixed scheme, the text percent-encoded as the
// path), never by pasting text into a URL.
#pragma once

#include <QUrl>
#include <functional>

namespace kalvo {

// "tel:" + the number as given.
QUrl telLink(const QString& phoneNumber);
// "mailto:" + the address as given.
QUrl mailtoLink(const QString& address);

// Asks the system to open the link; does not wait and reports nothing.
void openExternalLink(const QUrl& url);

// Tests record the links instead of opening them; empty restores the system.
void setExternalLinkOpenerForTests(std::function<void(const QUrl&)> opener);

}  // namespace kalvo
