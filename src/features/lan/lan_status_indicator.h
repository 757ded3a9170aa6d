// LanStatusIndicator: the LAN badge of the navigation pane on a receptionist
// PC: a coloured dot and "LAN", "Offline", "Log in again" or how many edits
// the Doctor PC did not accept, with the connection and the age of the last
// synchronisation in its tooltip. It shows nothing on a Doctor PC, and is
// redrawn at every diagnostics line and settings change. Pressed, it offers
// what the state needs, to every user: the receptionist log-in when the
// Doctor PC refused this one, or when another Doctor PC answers while this
// one does not (with that address filled in), a new attempt to reach the
// Doctor PC while offline.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/stream.h"

class QLabel;

namespace kalvo {

class LanClientService;
class LocalSettings;
class ReceptionistLoginDialog;

class LanStatusIndicator : public QWidget {
    Q_OBJECT
public:
    struct Look {
        bool shown = false;
        QColor color;
        QString label;
        QString tooltip;
    };
    // What the badge shows for this mode, status and last stored list at
    // `now`, with the edits the Doctor PC refused and the address of another
    // Doctor PC offered for a log-in ("" when none).
    static Look lookFor(const QString& lanMode, const QString& status, const std::optional<QDateTime>& lastSyncAt,
                        const QDateTime& now, bool needsLogIn = false, int refusedEdits = 0,
                        const QString& offeredHost = QString());

    explicit LanStatusIndicator(QWidget* parent = nullptr);
    LanStatusIndicator(LanClientService& client, LocalSettings& settings, QWidget* parent = nullptr);

    const Look& look() const { return _look; }
    void refresh();
    // Compact: the dot alone (a narrow pane has no room for the label); the
    // tooltip still says it all.
    void setCompact(bool compact);
    // What a press does: the log-in dialog, or reaching the Doctor PC again.
    void activate();
    // The log-in dialog the badge opened, while it is open.
    ReceptionistLoginDialog* logInDialog() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    LanClientService& _client;
    LocalSettings& _settings;
    QLabel* _dot;
    QLabel* _label;
    Look _look;
    Subscription _diagnostics;
    Subscription _settingsChanges;
    QPointer<ReceptionistLoginDialog> _logIn;
};

}  // namespace kalvo
