// Temporary documents and application-support folders for one test: the
// boxes, the photo folder and the database file all land there. The
// database runs in "server" mode (a file) unless the test says otherwise.
#pragma once

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/database/database_helper.h"
#include "support/test_folders.h"
#include "support/test_lan_mode.h"
#include "support/wait_pending.h"
#include "utils/paths.h"

namespace kalvo::test {

class TemporaryHome {
public:
    explicit TemporaryHome(bool fixedServerMode = true) {
        test::setDocumentsDir(_documents.path());
        test::setAppSupportDir(_appSupport.path());
        if (fixedServerMode) test::setLanMode([] { return QStringLiteral("server"); });
    }
    ~TemporaryHome() {
        db::DatabaseHelper::shutdown();
        test::setLanMode({});
        test::setDocumentsDir(QString());
        test::setAppSupportDir(QString());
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

// A new application-support folder for one case, in "server" mode, with its
// database opened into `database`; a failed check returns early.
inline void openDatabaseInNewFolder(std::unique_ptr<QTemporaryDir>& dir, db::Database& database) {
    dir = std::make_unique<QTemporaryDir>();
    test::setAppSupportDir(dir->path());
    test::setLanMode([] { return QStringLiteral("server"); });
    auto opened = db::DatabaseHelper::database();
    QVERIFY(test::waitSettled(opened));
    QCOMPARE(test::settledError(opened), QString());
    database = opened.value();
}

}  // namespace kalvo::test
