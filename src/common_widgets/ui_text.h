// The texts of the shared controls, looked up by key. Stands in for the
// translation lookup until it joins the tree; every caller goes through here.
#pragma once

#include <QString>

namespace kalvo {

inline QString uiText(const QString& key) {
    if (key == QLatin1String("gettingImages")) return QStringLiteral("Getting images");
    if (key == QLatin1String("cancel")) return QStringLiteral("Cancel");
    if (key == QLatin1String("close")) return QStringLiteral("Close");
    return key;
}

}  // namespace kalvo
