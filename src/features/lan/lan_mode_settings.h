// LanModeSettings: the settings card of this computer's LAN mode. On a
// Doctor PC it shares the database with receptionist PCs (and offers to
// make this computer a receptionist PC instead); on a receptionist PC it
// holds automatic discovery, the connection status and the manual address
// of the Doctor PC. Its widgets are made once and refreshed in place at
// every settings change, so typing in the address field keeps its caret.
#pragma once

#include <QWidget>

#include "core/stream.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kalvo {

class Expander;
class InfoBar;
class LocalSettings;
class ToggleSwitch;

class LanModeSettings : public QWidget {
    Q_OBJECT
public:
    explicit LanModeSettings(QWidget* parent = nullptr);
    explicit LanModeSettings(LocalSettings& settings, QWidget* parent = nullptr);

    void refresh();

private:
    QWidget* buildServerView();
    QWidget* buildClientView();
    void submitManualHost(const QString& text);
    void offerReceptionistMode();

    LocalSettings& _settings;
    QStackedWidget* _views;
    ToggleSwitch* _serverSwitch = nullptr;
    InfoBar* _serverBar = nullptr;
    ToggleSwitch* _discoverySwitch = nullptr;
    InfoBar* _statusBar = nullptr;
    Expander* _manual = nullptr;
    QLineEdit* _manualHostController = nullptr;
    Subscription _settingsChanges;
};

}  // namespace kalvo
