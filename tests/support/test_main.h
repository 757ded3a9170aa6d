// Test entry points: the tests run inside the same delivering application
// classes as the program, so notifications arrive as they do there, with
// the real implementation in every seam of the libraries they test; the
// seams of the program's own wiring (the session hooks) stay empty unless
// a test installs them.
#pragma once

#include <QStandardPaths>
#include <QTest>
// QCOMPARE of JSON values weighs every qCompare overload, qfloat16's too,
// which must then be a complete type.
#include <QtCore/qfloat16.h>

#include "core/delivering_application.h"
#include "services/core_seams.h"
#include "services/lan/lan_client_endpoints.h"
#include "services/lan/lan_host_endpoints.h"

namespace kalvo {
// A program under test listens on loopback only and never broadcasts.
inline void installLoopbackLanHost() {
    lanHostEndpointsSeam().install(std::make_shared<LoopbackLanEndpoints>());
    lanClientEndpointsSeam().install(std::make_shared<LoopbackLanClientEndpoints>());
}
}  // namespace kalvo

#define KALVO_CORE_TEST_MAIN(TestClass)                        \
    int main(int argc, char** argv) {                          \
        kalvo::KalvoCoreApplication app(argc, argv);           \
        QStandardPaths::setTestModeEnabled(true);              \
        kalvo::installLoopbackLanHost();                       \
        kalvo::installCoreSeams();                             \
        TestClass tc;                                          \
        return QTest::qExec(&tc, argc, argv);                  \
    }

