// The navigation pane opened over the content by its menu button while the
// window is too narrow for the open pane: the current user (name and
// log-out) and every main screen with its title. Choosing a screen, logging
// out, the menu button again, Esc or a click outside closes it; it deletes
// itself when closed.
#pragma once

#include <QFrame>

class QToolButton;

namespace kalvo {

class CurrentUser;

class NavigationMenu : public QFrame {
    Q_OBJECT
public:
    // As wide as the open pane.
    static constexpr int kWidth = 280;

    explicit NavigationMenu(QWidget* parent);

    // Shows it along the leading edge of `area` (global coordinates), the
    // right one in a right-to-left language, at most the area's width.
    void openOver(const QRect& area, bool rightToLeft);

    CurrentUser* userSection() const { return _user; }
    QToolButton* closeButton() const { return _close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CurrentUser* _user;
    QToolButton* _close;
};

}  // namespace kalvo
