// BackupsSettings: the settings screen's card for manual backups. "Create
// new" makes a backup and saves a copy where the user chooses; "Restore
// backup" restores the clinic's data from a chosen archive. Each action
// ends in a small dialog over the card; the card keeps no state of its own.
#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace kalvo {

class ContentDialog;
class InfoBar;
class LocalBackupService;
class ServiceItem;

class BackupsSettings : public QWidget {
    Q_OBJECT
public:
    explicit BackupsSettings(LocalBackupService& service, QWidget* parent = nullptr);
    // Over the process-wide backup service, created here on first use.
    explicit BackupsSettings(QWidget* parent = nullptr);

    ServiceItem* card() const { return _card; }
    // The result or error dialog while it is open.
    ContentDialog* dialog() const { return _dialog; }

private:
    void createNew();
    void saveCopy(const QString& archive, const QString& chosen);
    void restoreBackup();
    void restoreFrom(const QString& path);
    void showDialog(const QString& title, const QString& text);
    void showRestoreRunning();

    LocalBackupService& _service;
    ServiceItem* _card;
    InfoBar* _restoreRunning;
    QPushButton* _create;
    QPushButton* _restore;
    QPointer<ContentDialog> _dialog;
};

}  // namespace kalvo
