// Test entry points: the tests run inside the same delivering application
// classes as the program, so notifications arrive as they do there.
#pragma once

#include <QStandardPaths>
#include <QTest>

#include "core/delivering_application.h"

#define KALVO_CORE_TEST_MAIN(TestClass)                        \
    int main(int argc, char** argv) {                          \
        kalvo::KalvoCoreApplication app(argc, argv);           \
        QStandardPaths::setTestModeEnabled(true);              \
        TestClass tc;                                          \
        return QTest::qExec(&tc, argc, argv);                  \
    }

