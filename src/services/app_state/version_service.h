// The application's version text, read from what the build stamped into the
// program; "0.0.0" when it cannot be read.
#pragma once

#include "core/observable.h"
#include "core/pending.h"
#include "utils/seam.h"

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

private:
    // What a read finishing is taken in through.
    QObject _lifetime;
};

VersionService& version();

// Where the running program's version comes from, behind the version
// reader seam.
class VersionReader {
public:
    virtual ~VersionReader() = default;
    // Fails (or throws) when the version cannot be read.
    virtual Pending<QString> read() = 0;
};

// Reads what the build stamped into the program.
class StampedVersionReader : public VersionReader {
public:
    Pending<QString> read() override;
};

// The version reader slot; start-up installs the stamped version's.
Seam<VersionReader>& versionReaderSeam();

// Asks the installed reader for the version; fails when it cannot be read.
Pending<QString> readApplicationVersion();
// The version text stamped into this build, "" when none was.
QString stampedVersion();

}  // namespace kalvo
