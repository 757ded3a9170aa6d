// Texts and icons of the data table, looked up in one place.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace kalvo::dataTable {

// The text of a key in the interface language.
QString text(const QString& key);

// An icon of the table by name: "archive", "restore", "edit", "more",
// "sortUp", "sortDown", "chevronLeft", "chevronRight", "check", "dismiss",
// "warning".
QIcon icon(const QString& name, const QColor& color = QColor());

}  // namespace kalvo::dataTable
