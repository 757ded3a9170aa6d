// The app bar over the main screen: the back button while there is history,
// the navigation pane's menu button while the pane is minimal, the current
// screen's title (or the log-in title while nobody is logged in) and the
// global actions.
#pragma once

#include <QWidget>

class QToolButton;

namespace kalvo {

class Txt;
class NetworkActions;

class AppBar : public QWidget {
    Q_OBJECT
public:
    explicit AppBar(QWidget* parent = nullptr);

    // Reads the title again.
    void refresh();

    QToolButton* backButton() const { return _back; }
    QToolButton* menuButton() const { return _menu; }
    Txt* title() const { return _title; }
    // The pane's menu button stands here while the pane is minimal.
    void setMenuButtonVisible(bool visible);

signals:
    void menuRequested();

private:
    QToolButton* _back;
    QToolButton* _menu;
    Txt* _title;
    NetworkActions* _actions;
};

}  // namespace kalvo
