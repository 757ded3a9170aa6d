/*
 * Ties the database shutdown to the application's aboutToQuit signal, and a static flag keeps
 * repeated install calls from connecting it twice.
 */
#include "app/clean_quit.h"

#include <QCoreApplication>

#include "core/database/database_helper.h"

namespace kalvo {

void CleanQuit::install(QCoreApplication& app) {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, &CleanQuit::drainDatabase);
}

void CleanQuit::drainDatabase() { db::DatabaseHelper::shutdown(); }

}  // namespace kalvo
