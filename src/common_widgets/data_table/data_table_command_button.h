// A command-bar button: the action's icon and, as its label, the action's
// own control when it has one, else its title, else nothing.
#pragma once

#include <QAbstractButton>

#include "common_widgets/data_table/data_table_action.h"

namespace kalvo {

class DataTableCommandButton : public QAbstractButton {
    Q_OBJECT
public:
    DataTableCommandButton(const DataTableAction& action, QWidget* parent = nullptr);

    // The action's control, or null.
    QWidget* child() const { return _child; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* _child = nullptr;
    bool _hovered = false;
    bool _keyboardFocus = false;
};

}  // namespace kalvo
