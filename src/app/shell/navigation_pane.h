// The navigation pane of a logged-in user: the logo, the current user (or
// its icon while the pane is too narrow), one item per main screen (a lock
// for a screen the user may not use) and, on a receptionist PC, the LAN
// status in the footer; beside it the current screen. Open, it shows the
// titles; compact, only the icons under a menu button; minimal, it is
// hidden, the bottom bar takes its place and the app bar holds the menu
// button. The menu button (and the user icon) opens the whole pane over the
// content as a menu, so the user and log-out are there at every width.
#pragma once

#include <QPointer>
#include <QRgb>
#include <QWidget>
#include <optional>

#include "app/shell/layout_rules.h"
#include "app/shell/screen_shelf.h"

class QFrame;
class QToolButton;
class QVBoxLayout;

namespace kalvo {

class NavigationMenu;

class NavigationPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOpenWidth = 280;
    static constexpr int kCompactWidth = 48;

    explicit NavigationPane(QWidget* parent = nullptr);

    PaneMode mode() const { return _mode; }
    void setMode(PaneMode mode);
    // Items from the route table, and the current screen when it changed.
    void refresh();
    // Room kept free below the screen (for the bottom bar).
    void setBottomRoom(int room);
    // Opens the pane over the content (compact and minimal forms).
    void openMenu();
    // None while it is closed.
    NavigationMenu* menu() const;
    // The compact form's menu button.
    QToolButton* menuButton() const { return _menuButton; }

    // The item of the route at `index` of the table: its icon (a lock when
    // it is disabled) and title, checked while current; choosing it when
    // enabled navigates there.
    static QToolButton* makeRouteItem(size_t index, const QString& nameSuffix, QWidget* parent);

    QFrame* pane() const { return _pane; }
    QWidget* currentBody() const { return _body; }
    // The screens kept between visits.
    const ScreenShelf& shelf() const { return _shelf; }

signals:
    void modeChanged(PaneMode mode);

private:
    void updateItems();
    void showBody();
    void applyModeToItems();

    PaneMode _mode = PaneMode::open;
    QFrame* _pane;
    QVBoxLayout* _paneColumn;
    QWidget* _logo;
    QToolButton* _menuButton;
    QPointer<NavigationMenu> _menu;
    QWidget* _user;
    QToolButton* _userIcon;
    QWidget* _items;
    QVBoxLayout* _itemColumn;
    QWidget* _footer;
    QWidget* _content;
    QVBoxLayout* _contentColumn;
    QPointer<QWidget> _body;
    ScreenKey _bodyKey;
    // Declared after the content: deleted before it, while its screens
    // are still the content's children.
    ScreenShelf _shelf;
    int _bottomRoom = 0;
    // The tint the menu and user buttons' icons were made with.
    std::optional<QRgb> _fixedIconsTint;
};

}  // namespace kalvo
