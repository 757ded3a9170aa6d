// One tab of an editing panel. Bodies and footers are built afresh each time
// the tab is shown.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kalvo {

struct PanelTab {
    QString title;  // shown through txt
    QString icon;   // a name of the icon table
    std::function<QWidget*()> body;
    int padding = 10;
    bool requiresSaved = false;  // disabled while the record is new
    std::function<QWidget*()> footer;  // empty: no footer
};

}  // namespace kalvo
