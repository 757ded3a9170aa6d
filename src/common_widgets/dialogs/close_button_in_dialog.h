// The button that closes the dialog or flyout it sits in: a dismiss icon and
// the text of a key ("cancel" or "close") on the grey button style.
#pragma once

#include <QPushButton>

namespace kalvo {

class CloseButtonInDialog : public QPushButton {
    Q_OBJECT
public:
    explicit CloseButtonInDialog(const QString& textKey, QWidget* parent = nullptr);

    // Closes the innermost dialog or flyout that holds `widget`.
    static void closeEnclosing(QWidget* widget);
};

}  // namespace kalvo
