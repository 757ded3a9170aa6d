// The data table's search: how texts are folded and what text of a record
// the search words are looked for in.
#pragma once

#include <QString>
#include <QStringList>

#include "common_widgets/data_table/data_table_item.h"

namespace kalvo::dataTableSearch {

// Lower-cased (language independent), alef with hamza above or below read
// as a bare alef, so either spelling finds the other.
QString fold(const QString& text);

// The folded search split at every single space; empty words are kept.
QStringList words(const QString& searchTerm);

// The record's title followed by the compact JSON list of its label
// values in label order, folded.
QString searchableText(const DataTableItem& item);

// Every word occurs in the text (an empty word occurs in every text).
bool matches(const QString& searchableText, const QStringList& words);

// The compact JSON list of the label values: ["a",null,"b"].
QString labelValuesJson(const DataTableLabels& labels);

}  // namespace kalvo::dataTableSearch
