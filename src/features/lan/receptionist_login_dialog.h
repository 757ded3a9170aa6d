// ReceptionistLoginDialog: connects this computer to a Doctor PC as a
// receptionist PC. For its first 10 seconds (and again after "Retry
// Search") it lists the Doctor PCs whose beacons it hears; the user picks
// one or types its address, gives a user name and password of the Doctor
// PC, and connects. Closed after a successful connection with Accepted;
// "Cancel" closes it with Rejected.
#pragma once

#include <QPointer>
#include <QStringList>

#include "common_widgets/content_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kalvo {

class Expander;
class FlowLayout;
class InfoBar;
class LanClientService;
class LanHostScan;
class ProgressRing;

class ReceptionistLoginDialog : public ContentDialog {
    Q_OBJECT
public:
    ReceptionistLoginDialog(LanClientService& client, QWidget* parent);
    explicit ReceptionistLoginDialog(QWidget* parent);
    ~ReceptionistLoginDialog() override;

    bool isBusy() const { return _busy; }
    bool isScanning() const { return _scanning; }
    QStringList foundHosts() const { return _found; }
    QString errorText() const { return _error; }
    // Logging in again: the address and the user name of the last log-in.
    void fillIn(const QString& address, const QString& username);

private:
    void startScanning();
    void stopScanning();
    void addHost(const QString& address);
    void connectNow();
    void setBusy(bool busy);
    void refresh();
    void refreshChips();
    QLineEdit* addField(QVBoxLayout* column, const QString& key, const QString& label, const QString& placeholder,
                        const QString& icon);

    LanClientService& _client;
    QLineEdit* _address = nullptr;
    QLineEdit* _username = nullptr;
    QLineEdit* _password = nullptr;
    QList<QLabel*> _required;
    InfoBar* _errorBar = nullptr;
    Expander* _discovery = nullptr;
    ProgressRing* _scanRing = nullptr;
    QLabel* _searching = nullptr;
    QWidget* _chips = nullptr;
    FlowLayout* _chipFlow = nullptr;
    QWidget* _nothingFound = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _connect = nullptr;
    ProgressRing* _connectRing = nullptr;

    bool _busy = false;
    QString _error;
    QStringList _found;
    bool _scanning = false;
    QPointer<LanHostScan> _scan;
    // Bumped by each scan, so the end of an earlier one does not end it.
    int _scanRound = 0;
};

}  // namespace kalvo
