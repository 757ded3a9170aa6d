// The benchmarks' start-up: the real implementation in every seam of the
// core library, with the folders pointed at one folder of the benchmark's
// own and the database kept in a file there.
#pragma once

#include <QString>
#include <memory>

#include "core/settings/lan_mode.h"
#include "services/core_seams.h"
#include "utils/paths.h"

namespace kalvo::bench {

class OneFolder : public Folders {
public:
    explicit OneFolder(QString dir) : _dir(std::move(dir)) {}
    QString documentsDir() const override { return _dir; }
    QString appSupportDir() const override { return _dir; }

private:
    QString _dir;
};

class ServerMode : public LanMode {
public:
    QString current() const override { return QStringLiteral("server"); }
};

inline void installBenchSeams(const QString& folder) {
    installCoreSeams();
    foldersSeam().install(std::make_shared<OneFolder>(folder));
    lanModeSeam().install(std::make_shared<ServerMode>());
}

}  // namespace kalvo::bench
