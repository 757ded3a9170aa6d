// The app bar over the main screen: the back button while there is history,
// the current screen's title (or the log-in title while nobody is logged
// in) and the global actions.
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
    Txt* title() const { return _title; }
    // Extra leading control (the pane's menu button in its minimal form).
    void setLeading(QWidget* widget);

private:
    QToolButton* _back;
    Txt* _title;
    NetworkActions* _actions;
};

}  // namespace kalvo
