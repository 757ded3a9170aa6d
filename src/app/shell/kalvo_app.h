// KalvoApp: the root view. It follows this computer's settings (language,
// writing direction, theme) and lays out the frame: the main screen (app bar
// and navigation pane, or the log-in content while nobody is logged in),
// the modal barrier of narrow windows, the column of the front editing
// panel at the trailing edge, and the bottom bar while the pane is minimal.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "app/shell/layout_rules.h"
#include "core/observable.h"
#include "core/stream.h"

namespace kalvo {

class AppBar;
class BottomNavBar;
class FeedFollower;
class NavigationPane;
class PanelScreen;

class KalvoApp : public QWidget {
    Q_OBJECT
public:
    // `hasUsers` tells a Doctor PC whether an active user exists (the
    // first-registration screen stands while it is false); none counts as
    // true.
    explicit KalvoApp(ObservableState<bool>* hasUsers = nullptr, QWidget* parent = nullptr);
    ~KalvoApp() override;

    // A back request of the platform: minimises the panels of a narrow
    // window, otherwise goes back.
    void handleBackRequest();

    QWidget* mainScreen() const { return _mainScreen; }
    AppBar* appBar() const { return _appBar; }
    // None while nobody is logged in.
    NavigationPane* navigationPane() const;
    // The log-in content while nobody is logged in.
    QWidget* loggedOutContent() const { return _loggedOut; }
    QWidget* barrier() const { return _barrier; }
    QWidget* panelSlot() const { return _panelSlot; }
    PanelScreen* panelScreen() const;
    BottomNavBar* bottomBar() const { return _bottomBar; }
    // identifier + "_" + the panel width cut to a whole number.
    const QString& panelKey() const { return _panelKey; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applySettings();
    void rebuildFrame();
    void showMainContent();
    void layoutFrame();
    void placePanel(double width, double height, bool hidden);

    ObservableState<bool>* _hasUsers;
    QWidget* _mainScreen;
    AppBar* _appBar;
    QWidget* _body;
    QPointer<NavigationPane> _pane;
    QPointer<QWidget> _loggedOut;
    QString _loggedOutKind;
    QWidget* _barrier;
    QWidget* _panelSlot;
    QPointer<PanelScreen> _panelScreen;
    QString _panelKey;
    BottomNavBar* _bottomBar;
    FeedFollower* _frameFollower = nullptr;
    Subscription _settingsChanges;
    int _appliedLocale = -1;
    int _appliedTheme = -1;
    bool _firstFrameSeen = false;
    bool _applyingPaneMode = false;
};

}  // namespace kalvo
