/*
 * Supplies the fixed rows that describe the main screens and derives the tray's list from such
 * rows. The rows hold pointers to RouteLoaders members rather than calls, so building the table
 * loads nothing. trayScreens() works on whatever list it is given, not on the fixed table alone.
 */
#include "app/shell/screen_table.h"

#include <algorithm>

namespace kalvo {

// GCC 12 at -O3 takes the destruction of the rows' temporary load lists for
// a read of uninitialised memory; the table is plain aggregate initialisation.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
const std::vector<MainScreen>& mainScreens() {
    using L = RouteLoaders;
    // Shared by the doctors, patients and calendar rows. inTurn keeps its default of true, so
    // doctors load first, then patients, then appointments.
    const ScreenReload doctorsPatientsAppointments{.loads = {&L::loadDoctors, &L::loadPatients, &L::loadAppointments}};
    // Built once, so the returned reference stays valid between calls. A field left out of a row
    // keeps its default: labworks has no shortcutKey and no trayLabel, hence no Control key and no
    // tray entry. The designated fields must follow their order of declaration in MainScreen.
    static const std::vector<MainScreen> table{
        {.identifier = "dashboard", .icon = "home", .titleKey = "dashboard", .shortTitleKey = "home",
         .reload = {.resetsStatisticsRange = true, .inTurn = false, .loads = {&L::loadPatients, &L::loadAppointments}},
         .shortcutKey = Qt::Key_1, .trayLabel = "Dashboard", .trayPosition = 1},
        {.identifier = "doctors", .permission = "doctors", .openOnReceptionistPc = true, .icon = "doctors",
         .titleKey = "doctors", .reload = doctorsPatientsAppointments, .shortcutKey = Qt::Key_2},
        {.identifier = "patients", .permission = "patients", .icon = "patients", .titleKey = "patients",
         .shortTitleKey = "patients", .reload = doctorsPatientsAppointments, .shortcutKey = Qt::Key_3,
         .trayLabel = "Patients", .trayPosition = 3},
        {.identifier = "calendar", .permission = "appointments", .icon = "calendar", .titleKey = "appointments",
         .shortTitleKey = "calendar", .reload = doctorsPatientsAppointments, .shortcutKey = Qt::Key_4,
         .trayLabel = "Calendar", .trayPosition = 2},
        {.identifier = "labworks", .permission = "labwork", .icon = "labworks", .titleKey = "labworks",
         .shortTitleKey = "labworks", .reload = {.loads = {&L::loadDoctors, &L::loadPatients, &L::loadLabworks}}},
        {.identifier = "expenses", .permission = "expenses", .icon = "expenses", .titleKey = "expenses",
         .shortTitleKey = "expenses", .reload = {.loads = {&L::loadDoctors, &L::loadPatients, &L::loadExpenses}}},
        {.identifier = "statistics", .permission = "reports", .icon = "statistics", .titleKey = "statistics",
         .reload = {.resetsStatisticsRange = true, .loads = {&L::loadDoctors, &L::loadPatients, &L::loadAppointments}}},
        // The settings may change the rules of every screen.
        {.identifier = "settings", .permission = "settings", .icon = "settings", .titleKey = "settings",
         .reload = {.inTurn = false, .loads = {&L::loadGlobalSettings}, .rebuildsRoutes = true}},
    };
    return table;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Returns copies, so sorting leaves the given list in its navigation order. With the main screens
// the tray positions read 1, 3, 2 in table order, and the result is Dashboard, Calendar, Patients.
std::vector<MainScreen> trayScreens(const std::vector<MainScreen>& screens) {
    std::vector<MainScreen> entries;
    std::copy_if(screens.begin(), screens.end(), std::back_inserter(entries),
                 [](const MainScreen& screen) { return !screen.trayLabel.isEmpty(); });
    // Stable, so entries with equal positions keep the order they had in the given list.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MainScreen& a, const MainScreen& b) { return a.trayPosition < b.trayPosition; });
    return entries;
}

}  // namespace kalvo
