#include "app/shell/kalvo_app.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "app/panels/panel_screen.h"
#include "app/shell/app_bar.h"
#include "app/shell/bottom_nav_bar.h"
#include "app/shell/keyboard_shortcuts.h"
#include "app/shell/navigation_pane.h"
#include "app/shell/routes.h"
#include "app/shell/screen_registry.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/feed_follower.h"
#include "common_widgets/flyout.h"
#include "common_widgets/theme.h"
#include "core/settings/local_settings.h"
#include "services/app_state/launch.h"
#include "services/app_state/version_service.h"
#include "services/localization/localization.h"
#include "utils/timers.h"

namespace kalvo {

namespace {

// What stands in the content area while nobody is logged in.
QString loggedOutKind(bool receptionistPc, bool hasUsers) {
    if (receptionistPc) return QStringLiteral("receptionistLogin");
    return hasUsers ? QStringLiteral("loginScreen") : QStringLiteral("initialRegistration");
}

QColor frameBackground() {
    QColor color = Theme::isDark() ? QColor::fromRgba(0xFF1E1E1E) : QColor(Qt::white);
    color.setAlphaF(LayoutRules::kBackgroundOpacity);
    return color;
}

}  // namespace

KalvoApp::KalvoApp(ObservableState<bool>* hasUsers, QWidget* parent) : QWidget(parent), _hasUsers(hasUsers) {
    setObjectName(QStringLiteral("kalvoApp"));

    _mainScreen = new QWidget(this);
    _mainScreen->setObjectName(QStringLiteral("mainScreen"));
    auto* column = new QVBoxLayout(_mainScreen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _appBar = new AppBar(_mainScreen);
    connect(_appBar, &AppBar::menuRequested, this, [this] {
        if (_pane) _pane->openMenu();
    });
    column->addWidget(_appBar);
    _body = new QWidget(_mainScreen);
    _body->setObjectName(QStringLiteral("mainContent"));
    auto* bodyColumn = new QVBoxLayout(_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_body, 1);

    _barrier = new QWidget(this);
    _barrier->setObjectName(QStringLiteral("modalBarrier"));
    _barrier->setAutoFillBackground(true);
    _barrier->installEventFilter(this);
    _barrier->hide();

    _panelSlot = new QWidget(this);
    _panelSlot->setObjectName(QStringLiteral("panelSlot"));
    auto* slotColumn = new QVBoxLayout(_panelSlot);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    _panelSlot->hide();

    _bottomBar = new BottomNavBar(this);
    _bottomBar->hide();

    applySettings();
    // Applied as the change is delivered, not with the frame's refresh: the
    // theme and the language are in place before any view redraws for it.
    _settingsChanges = localSettings().stream().listen([this](LocalSettings* const&) {
        const int language = _appliedLocale;
        applySettings();
        // The route table holds titles looked up when it was built.
        if (_appliedLocale != language) routes().updateRoutes();
        rebuildFrame();
    });

    std::vector<Feed> feeds{version().current,       launch().loggedIn,        routes().compactPane,
                            routes().panels,         routes().panelsMinimized, routes().routesVersion,
                            routes().currentIndex,   routes().panelWidth};
    if (_hasUsers) feeds.push_back(*_hasUsers);
    _frameFollower = follow(this, feeds, [this] { rebuildFrame(); }, {.refreshAtOnce = false});
    rebuildFrame();

    // Reads the version again a moment after start.
    afterInterval(Interval::versionRefresh, this, [] { version().update(); });
}

KalvoApp::~KalvoApp() {
    // The children are taken apart after this body; a notification delivered
    // meanwhile (any event sent on the way drains the queue) must not rebuild
    // the frame, or the bottom bar, into a half-destroyed window. So what
    // follows the routes goes first.
    delete _frameFollower;
    _frameFollower = nullptr;
    _settingsChanges.cancel();
    delete _bottomBar;
    _bottomBar = nullptr;
}

NavigationPane* KalvoApp::navigationPane() const { return _pane.data(); }
PanelScreen* KalvoApp::panelScreen() const { return _panelScreen.data(); }

void KalvoApp::applySettings() {
    const LocalSettings& settings = localSettings();
    if (settings.selectedLocale != _appliedLocale) {
        _appliedLocale = settings.selectedLocale;
        if (kalvo::locale().currentIndex() != _appliedLocale) kalvo::locale().setCurrentIndex(_appliedLocale);
    }
    const Qt::LayoutDirection direction =
        kalvo::locale().s().direction() == Direction::rtl ? Qt::RightToLeft : Qt::LeftToRight;
    if (QApplication::layoutDirection() != direction) QApplication::setLayoutDirection(direction);
    const int theme = settings.selectedTheme == ThemeMode::dark ? 1 : 0;
    if (theme != _appliedTheme) {
        _appliedTheme = theme;
        Theme::apply(settings.selectedTheme);
        QPalette barrier = _barrier->palette();
        QColor tint = Theme::colors().barrier;
        tint.setAlphaF(LayoutRules::kBarrierOpacity);
        barrier.setColor(QPalette::Window, tint);
        _barrier->setPalette(barrier);
    }
}

void KalvoApp::rebuildFrame() {
    if (!_frameFollower) return;  // still being built or taken apart
    showMainContent();
    _appBar->refresh();
    layoutFrame();
    update();
}

void KalvoApp::showMainContent() {
    auto* bodyColumn = static_cast<QVBoxLayout*>(_body->layout());
    if (launch().loggedIn()) {
        delete _loggedOut.data();
        _loggedOutKind.clear();
        if (!_pane) {
            _pane = new NavigationPane(_body);
            _pane->setMode(LayoutRules::paneMode(width()));
            bodyColumn->addWidget(_pane);
        }
        _pane->refresh();
        return;
    }
    delete _pane.data();
    const QString kind =
        loggedOutKind(localSettings().lanMode == QLatin1String("client"), !_hasUsers || _hasUsers->call());
    if (_loggedOut && kind == _loggedOutKind) return;
    delete _loggedOut.data();
    _loggedOutKind = kind;
    // A shell tested without its screens has an empty page there.
    const ScreenBuilder builder = screenRegistry().builderFor(kind);
    _loggedOut = builder ? builder() : new QWidget();
    if (_loggedOut->objectName().isEmpty()) _loggedOut->setObjectName(kind);
    _loggedOut->setParent(_body);
    bodyColumn->addWidget(_loggedOut);
    _loggedOut->show();
}

void KalvoApp::layoutFrame() {
    const double w = width();
    const double h = height();
    launch().layoutWidth = w;

    const PaneMode mode = LayoutRules::paneMode(w);
    if (_pane) _pane->setMode(mode);
    const bool minimal = mode == PaneMode::minimal;
    if (routes().compactPane() != minimal) routes().compactPane.set(minimal);
    if (_pane) _pane->setBottomRoom(routes().compactPane() ? LayoutRules::kBottomBarRoom : 0);
    // The minimal pane has no strip of its own for its menu button.
    _appBar->setMenuButtonVisible(_pane && minimal);

    // The main screen always fills the frame; the panel lies over it.
    _mainScreen->setGeometry(0, 0, width(), height());

    const bool loggedIn = launch().loggedIn();
    const bool anyPanel = !routes().panels().isEmpty();
    const bool minimized = routes().panelsMinimized();
    const bool barrier = LayoutRules::showsBarrier(w, anyPanel, minimized);
    _barrier->setVisible(barrier);
    if (barrier) {
        _barrier->setGeometry(rect());
        _barrier->raise();
    }
    placePanel(w, h, !anyPanel || !loggedIn);

    const bool bottomBar = routes().compactPane() && !anyPanel && loggedIn;
    _bottomBar->setVisible(bottomBar);
    if (bottomBar) {
        _bottomBar->setGeometry(0, height() - BottomNavBar::kHeight, width(), BottomNavBar::kHeight);
        _bottomBar->raise();
    }
}

void KalvoApp::placePanel(double width, double height, bool hidden) {
    const bool minimized = routes().panelsMinimized();
    const double panelWidth = LayoutRules::calculatePanelWidth(width, routes().panelWidth(), minimized);
    const bool bar = LayoutRules::panelIsBar(width, minimized);
    const int w = static_cast<int>(panelWidth);
    const int h = bar ? LayoutRules::kMinimizedBarHeight : static_cast<int>(height);
    const int y = bar ? static_cast<int>(height) - LayoutRules::kMinimizedBarHeight : 0;
    const int offset = hidden ? LayoutRules::kHiddenOffset : 0;
    // At the trailing edge: the right one, the left one in a right-to-left language.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? offset : static_cast<int>(width) - w - offset;
    _panelSlot->setGeometry(x, y, w, h);

    if (hidden) {
        delete _panelScreen.data();
        _panelKey.clear();
        _panelSlot->hide();
        return;
    }
    const std::shared_ptr<Panel> front = routes().panels().last();
    // A new front panel, or a new whole-pixel width, makes a fresh frame.
    const QString key = front->identifier + QLatin1Char('_') + QString::number(static_cast<qint64>(panelWidth));
    if (key != _panelKey || !_panelScreen) {
        delete _panelScreen.data();
        _panelKey = key;
        _panelScreen = new PanelScreen(front, panelWidth, _panelSlot);
        _panelScreen->setObjectName(key);
        _panelSlot->layout()->addWidget(_panelScreen);
    }
    _panelScreen->setLayoutWidth(width);
    _panelSlot->show();
    _panelSlot->raise();
}

void KalvoApp::handleBackRequest() {
    const bool anyPanel = !routes().panels().isEmpty();
    if (LayoutRules::backMinimizes(launch().layoutWidth, anyPanel, routes().panelsMinimized())) {
        routes().panelsMinimized.set(true);
        return;
    }
    routes().goBack();
}

void KalvoApp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Not while it is being destroyed (see the destructor).
    if (_frameFollower) layoutFrame();
}

void KalvoApp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), frameBackground());
    if (!_firstFrameSeen) {
        _firstFrameSeen = true;
        // Once for the life of the process, after the first frame.
        QTimer::singleShot(0, this, [this] { KeyboardShortcuts::initialize(this); });
    }
}

void KalvoApp::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::BackButton) {
        handleBackRequest();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool KalvoApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _barrier && event->type() == QEvent::MouseButtonPress) {
        routes().panelsMinimized.set(true);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kalvo
