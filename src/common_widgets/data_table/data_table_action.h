// The command-bar actions and row-menu entries a screen gives its data table.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace kalvo {

// A command-bar button. It receives the selected ids in the order they were
// selected, also ids filtered out or on another page.
struct DataTableAction {
    std::function<void(const QStringList& ids)> onPressed;
    QIcon icon;
    std::optional<QString> title;
    // Shown instead of the title when given; builds the control inside the button.
    std::function<QWidget*(QWidget* parent)> child;
};

// An entry of every row menu; receives the row's record id.
struct ItemAction {
    QIcon icon;
    QString title;
    std::function<void(const QString& id)> onPressed;
};

}  // namespace kalvo
