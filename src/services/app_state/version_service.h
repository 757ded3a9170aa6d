// The application's version text, read from what the build stamped into the
// program; "0.0.0" when it cannot be read.
#pragma once

#include <functional>

#include "core/observable.h"
#include "core/pending.h"

namespace kalvo {

class VersionService {
public:
    static inline const QString kUnknownVersion = QStringLiteral("0.0.0");

    // Reads the version once at creation.
    VersionService();

    // "" until the first read has finished.
    ObservableState<QString> current{QString()};

    // Reads the version again; a failure gives "0.0.0". Never fails itself.
    void update();
};

VersionService& version();

// Asks for the running program's version; fails when it cannot be read.
Pending<QString> readApplicationVersion();
// The version text stamped into this build, "" when none was.
QString stampedVersion();
// Replaces the reader in tests; an empty function restores the real one.
void setApplicationVersionReaderForTests(std::function<Pending<QString>()> reader);

}  // namespace kalvo
