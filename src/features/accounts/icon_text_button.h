// IconTextButton: a push button whose icon and text stay together in the
// middle, in reading order, also while the whole application runs right to
// left. (The style places both for the button's direction; a painter that
// follows the application's direction would mirror the text once more, to
// the far edge, away from its icon.)
#pragma once

#include <QPushButton>

namespace kalvo {

class IconTextButton : public QPushButton {
    Q_OBJECT
public:
    explicit IconTextButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kalvo
