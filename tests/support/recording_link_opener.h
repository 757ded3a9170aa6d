// A link opener that keeps the links it is asked to open.
#pragma once

#include <QList>
#include <QUrl>

#include "services/url_opener/url_opener.h"

namespace kalvo::test {

class RecordingLinkOpener : public LinkOpener {
public:
    QList<QUrl> opened;
    void open(const QUrl& url) override { opened << url; }
};

}  // namespace kalvo::test
