// File dialogs for tests: each answers at once with the path the test
// preset ("" stands for a cancelled dialog) and remembers how it was asked.
#pragma once

#include "common_widgets/inputs/file_dialogs.h"

namespace kalvo::test {

class FakeFileDialogs : public FileDialogs {
public:
    QString saveAnswer;
    QString openAnswer;
    int saveCalls = 0;
    int openCalls = 0;
    QString title, suggestedName;
    QStringList extensions;

    Pending<QString> saveFile(QWidget*, const QString& t, const QString& suggested, const QStringList& e) override {
        ++saveCalls;
        title = t;
        suggestedName = suggested;
        extensions = e;
        return Pending<QString>::resolved(saveAnswer);
    }
    Pending<QString> openFile(QWidget*, const QString& t, const QStringList& e) override {
        ++openCalls;
        title = t;
        extensions = e;
        return Pending<QString>::resolved(openAnswer);
    }
};

}  // namespace kalvo::test
