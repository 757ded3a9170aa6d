// Points the folders seam at a test's own folders. A folder set here takes
// the place of the system's; setting it to "" gives the system's back.
#pragma once

#include <QString>
#include <memory>

#include "utils/paths.h"

namespace kalvo::test {

class TestFolders : public Folders {
public:
    QString documents;
    QString appSupport;

    QString documentsDir() const override { return documents.isEmpty() ? _system.documentsDir() : documents; }
    QString appSupportDir() const override { return appSupport.isEmpty() ? _system.appSupportDir() : appSupport; }

    // The one installed for the test process.
    static TestFolders& installed() {
        static const auto folders = std::make_shared<TestFolders>();
        foldersSeam().install(folders);
        return *folders;
    }

private:
    SystemFolders _system;
};

inline void setDocumentsDir(const QString& dir) { TestFolders::installed().documents = dir; }
inline void setAppSupportDir(const QString& dir) { TestFolders::installed().appSupport = dir; }

}  // namespace kalvo::test
