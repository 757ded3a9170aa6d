// Fixture files under tests/data. The build writes their folder into
// test_data_dir.h, so a test finds them however it is started: from CTest,
// a shell or a debugger.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include "support/test_data_dir.h"

namespace kalvo::test {

inline QString testDataPath(const QString& relative) {
    return QStringLiteral(KALVO_TEST_DATA_DIR) + QLatin1Char('/') + relative;
}

// The whole fixture file. One that cannot be read stops the run with its
// path, since every check built on it would fail for a reason it cannot show.
inline QByteArray readTestData(const QString& relative) {
    QFile file(testDataPath(relative));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the test fixture %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
    return file.readAll();
}

}  // namespace kalvo::test
