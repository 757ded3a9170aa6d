/*
 * Looks up the data table's texts in a fixed table of English strings, with the key itself as the
 * fallback.
 */
#include "common_widgets/data_table_support.h"

#include <QHash>

namespace kalvo::dataTable {

namespace {

// English texts of the table's keys; any other key shows as itself.
const QHash<QString, QString>& englishTexts() {
    // Built on the first call and shared by later ones; C++ makes that first initialization happen
    // once even with several threads.
    static const QHash<QString, QString> texts{
        {"archiveSelected", "Archive Selected"},
        {"searchPlaceholder", "Search..."},
        {"showing", "Showing"},
        {"by", "By"},
        {"byTitle", "By Title"},
        {"byDate", "By Date"},
        {"noItemsFound", "No items found"},
        {"filter", "Filter"},
        {"page", "Page"},
        {"of", "of"},
        {"show", "Show"},
        {"archive", "Archive"},
        {"restore", "Restore"},
        {"cancel", "Cancel"},
        {"sureArchiveSelected", "Are you sure you want to archive the selected items?"},
    };
    return texts;
}

}  // namespace

// Keys match by exact case, so "bytitle" comes back unchanged.
QString text(const QString& key) { return englishTexts().value(key, key); }

}  // namespace kalvo::dataTable
