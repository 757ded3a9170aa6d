// PermissionsSettings: the settings card in which an administrator switches
// this computer's users-can-access switches and saves or discards them.
#pragma once

#include <QWidget>

namespace kalvo {

class Expander;
class FeedFollower;
class Permissions;

class PermissionsSettings : public QWidget {
    Q_OBJECT
public:
    explicit PermissionsSettings(Permissions& switches, QWidget* parent = nullptr);
    // Over the process-wide switches.
    explicit PermissionsSettings(QWidget* parent = nullptr);

    Expander* expander() const { return _expander; }

private:
    void rebuild();

    Permissions& _switches;
    Expander* _expander;
    FeedFollower* _builder;
};

}  // namespace kalvo
