// Temporary documents and application-support folders for one test: the
// boxes, the photo folder and the database file all land there. The
// database runs in "server" mode (a file) unless the test says otherwise.
#pragma once

#include <QTemporaryDir>

#include "core/database/database_helper.h"
#include "utils/paths.h"

namespace kalvo::test {

class TemporaryHome {
public:
    explicit TemporaryHome(bool fixedServerMode = true) {
        paths::setDocumentsDir(_documents.path());
        paths::setAppSupportDir(_appSupport.path());
        if (fixedServerMode) db::DatabaseHelper::setLanModeProvider([] { return QStringLiteral("server"); });
    }
    ~TemporaryHome() {
        db::DatabaseHelper::shutdown();
        db::DatabaseHelper::setLanModeProvider({});
        paths::setDocumentsDir(QString());
        paths::setAppSupportDir(QString());
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    QString documents() const { return _documents.path(); }
    QString appSupport() const { return _appSupport.path(); }
    QString databaseFile() const { return db::DatabaseHelper::getDbFilePath(); }

private:
    QTemporaryDir _documents;
    QTemporaryDir _appSupport;
};

}  // namespace kalvo::test
