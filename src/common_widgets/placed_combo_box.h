// A drop-down box whose list opens inside its window, not only inside the
// screen: a box near the window's bottom edge opens its list above itself
// when there is no room below.
#pragma once

#include <QComboBox>

namespace kalvo {

class PlacedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit PlacedComboBox(QWidget* parent = nullptr);

    void showPopup() override;
};

}  // namespace kalvo
