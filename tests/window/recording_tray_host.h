// A tray icon that records what it was given; `failWith` makes create throw.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QStringList>

#include "app/startup/tray_icon_host.h"
#include "core/errors.h"

namespace kalvo::test {

// Each call is written to a Log held by shared pointer, so a test that keeps its own copy can read
// the order of calls, or run the stored handler, after the host itself has been handed over.
class RecordingTrayHost : public TrayIconHost {
public:
    struct Log {
        QStringList calls;
        // Turns null when the menu is deleted, so a log that outlives the menu holds no dangling
        // pointer.
        QPointer<QMenu> menu;
        std::function<void(Event)> handler;
    };

    explicit RecordingTrayHost(std::shared_ptr<Log> log, QString failWith = QString())
        : _log(std::move(log)), _failWith(std::move(failWith)) {}

    bool create(const QString& title, const QString& iconFile) override {
        // Thrown before the call is logged, so a failed create leaves no entry in `calls`.
        if (!_failWith.isEmpty()) throw KalvoError(_failWith);
        _log->calls << "create " + title + " " + iconFile;
        return false;  // ignored by the service
    }
    void setContextMenu(QMenu* menu) override {
        _log->menu = menu;
        _log->calls << "menu";
    }
    void popUpContextMenu() override { _log->calls << "popUp"; }
    void setEventHandler(std::function<void(Event)> handler) override {
        _log->handler = std::move(handler);
        _log->calls << "handler";
    }

private:
    std::shared_ptr<Log> _log;
    QString _failWith;
};

}  // namespace kalvo::test
