// Entry point of widget tests.
#pragma once

#include <QApplication>

#include "common_widgets/widget_seams.h"
#include "support/test_main.h"

// Widget tests: the same QApplication subclass as the program; CTest runs
// them on the offscreen platform.
#define KALVO_UI_TEST_MAIN(TestClass)                                               \
    int main(int argc, char** argv) {                                               \
        kalvo::DeliveringApplication<QApplication> app(argc, argv);                 \
        QStandardPaths::setTestModeEnabled(true);                                   \
        kalvo::installLoopbackLanHost();                                            \
        kalvo::installCoreSeams();                                                  \
        kalvo::installWidgetSeams();                                                \
        TestClass tc;                                                               \
        return QTest::qExec(&tc, argc, argv);                                       \
    }
