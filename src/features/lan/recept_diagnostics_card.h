// ReceptDiagnosticsCard: the settings card with the LAN client's connection
// status, its last synchronisation, the actions "Retry discovery", "Sync
// now" and "Clear log", the edits the Doctor PC did not accept (each with
// its record, time and the Doctor PC's reason, and a Dismiss button), and
// the diagnostics log, newest line first. It follows the log and this
// computer's settings while it lives.
#pragma once

#include <QStringList>
#include <QWidget>

#include "core/stream.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace kalvo {

class InfoBar;
class LanClientService;
class LocalSettings;

class ReceptDiagnosticsCard : public QWidget {
    Q_OBJECT
public:
    explicit ReceptDiagnosticsCard(QWidget* parent = nullptr);
    ReceptDiagnosticsCard(LanClientService& client, LocalSettings& settings, QWidget* parent = nullptr);

    QStringList lines() const { return _lines; }
    void refresh();

private:
    void refreshRefusedEdits();

    LanClientService& _client;
    LocalSettings& _settings;
    QStringList _lines;
    QPushButton* _retry;
    QPushButton* _sync;
    QPushButton* _clear;
    InfoBar* _status;
    QLabel* _lastSync;
    QWidget* _refused;
    QListWidget* _log;
    Subscription _logSub;
    Subscription _settingsChanges;
};

}  // namespace kalvo
