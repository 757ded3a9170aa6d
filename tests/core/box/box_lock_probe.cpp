// A second process for the lock test: opens one box and says how it went.
// Usage: box_lock_probe <folder> <name>; exit code 0 when the box opened.
#include <cstdio>

#include "core/box/box_store.h"
#include "core/delivering_application.h"

int main(int argc, char** argv) {
    kalvo::KalvoCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    auto opening = kalvo::BoxStore::instance().open(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[1]));
    opening.subscribe(
        [](const std::shared_ptr<kalvo::Box>&) {
            std::puts("opened");
            QCoreApplication::exit(0);
        },
        [](std::exception_ptr error) {
            std::puts(kalvo::errorText(error).toUtf8().constData());
            QCoreApplication::exit(1);
        });
    return app.exec();
}
