/*
 * Shows one panel and carries its record through editing, saving, deleting and closing. The
 * constructor builds the widgets once and listens to panel, route, settings and language streams;
 * the refresh and rebuild steps then read the current state for themselves. A timer compares the
 * record with its saved JSON and sets `modified`, on which both saving and the question before
 * closing depend. Saving and deleting hold `busy` while the store works and close the panel on
 * success, so their callbacks keep the panel alive independently of this view.
 */
#include "app/panels/panel_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/panels/panel.h"
#include "app/panels/panel_bottom_controls.h"
#include "app/panels/panel_header.h"
#include "app/panels/panel_resize_strip.h"
#include "app/panels/panel_switcher.h"
#include "app/panels/panel_tab_rules.h"
#include "app/panels/panel_tab_strip.h"
#include "app/shell/key_info.h"
#include "app/shell/layout_rules.h"
#include "app/shell/routes.h"
#include "common_widgets/acrylic_surface.h"
#include "common_widgets/button_styles.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/dialogs/close_button_in_dialog.h"
#include "common_widgets/dialogs/save_error_dialog.h"
#include "common_widgets/flyout.h"
#include "common_widgets/icons.h"
#include "common_widgets/inputs/input_refusal.h"
#include "common_widgets/popup_placement.h"
#include "common_widgets/swipe_detector.h"
#include "common_widgets/theme.h"
#include "core/settings/local_settings.h"
#include "services/app_state/launch.h"
#include "services/localization/localization.h"
#include "utils/colors.h"
#include "utils/timers.h"

namespace kalvo {

namespace {
constexpr int kSurfaceInset = 5;
}

PanelScreen::PanelScreen(std::shared_ptr<Panel> panel, double width, QWidget* parent)
    : QWidget(parent),
      _panel(std::move(panel)),
      _width(width),
      _narrowWindow(LayoutRules::isNarrow(launch().layoutWidth)) {
    setObjectName(QStringLiteral("panelScreen"));
    setFocusPolicy(Qt::StrongFocus);

    // Once per view: is the record new, start the change check, follow the
    // stored photos of appointments.
    _isNew = !_panel->subject().storeHolds(_panel->recordId());
    _saveButtonCheckTimer.setInterval(intervalOf(Interval::panelChangeCheck));
    connect(&_saveButtonCheckTimer, &QTimer::timeout, this, &PanelScreen::checkForChanges);
    _saveButtonCheckTimer.start();
    if (_panel->subject().followsStoredPhotos()) {
        std::weak_ptr<Panel> weak = _panel;
        // The tab index is written back unchanged: its value does not matter, but its stream is
        // the one rebuildBody() listens to. The weak handle keeps the photo follow from holding
        // the panel alive.
        _panel->subject().startPhotoFollow(this, [weak] {
            if (auto p = weak.lock()) p->tabIndex.set(p->tabIndex());
        });
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kSurfaceInset, kSurfaceInset, kSurfaceInset, kSurfaceInset);
    _surface = new AcrylicSurface(this);
    _surface->setRadius(3);
    _surface->setTintOpacity(0.96);
    outer->addWidget(_surface);
    _column = new QVBoxLayout(_surface);
    _column->setContentsMargins(1, 1, 1, 1);
    _column->setSpacing(0);

    _header = new PanelHeader(_panel, _surface);
    connect(_header, &PanelHeader::closeRequested, this, [this] { closeOrConfirmCancel(_header->closeButton()); });
    connect(_header, &PanelHeader::switcherRequested, this, &PanelScreen::openPanelSwitch);
    // A press on the header of minimised panels opens them again; otherwise it changes nothing.
    connect(_header, &PanelHeader::tapped, this, [] {
        if (routes().panelsMinimized()) routes().panelsMinimized.set(false);
    });
    _column->addWidget(_header);

    _tabStrip = new PanelTabStrip(_surface);
    connect(_tabStrip, &PanelTabStrip::tabChosen, this, &PanelScreen::selectTab);
    connect(_tabStrip, &PanelTabStrip::previousRequested, this, &PanelScreen::selectPrevious);
    connect(_tabStrip, &PanelTabStrip::nextRequested, this, &PanelScreen::selectNext);
    _column->addWidget(_tabStrip);

    _scroll = new QScrollArea();
    _scroll->setObjectName(QStringLiteral("panelBody"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _swipe = new SwipeDetector(_scroll, [this] { selectPrevious(); }, [this] { selectNext(); }, _surface);
    _column->addWidget(_swipe, 1);

    _footerSlot = new QWidget(_surface);
    auto* footerLayout = new QVBoxLayout(_footerSlot);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    _column->addWidget(_footerSlot);

    _controls = new PanelBottomControls(_surface);
    connect(_controls, &PanelBottomControls::saveRequested, this, &PanelScreen::save);
    connect(_controls, &PanelBottomControls::archiveRequested, this, &PanelScreen::archive);
    connect(_controls, &PanelBottomControls::restoreRequested, this, &PanelScreen::restore);
    connect(_controls, &PanelBottomControls::deleteRequested, this, &PanelScreen::confirmDelete);
    connect(_controls, &PanelBottomControls::closeRequested, this,
            [this] { closeOrConfirmCancel(_controls->cancelButton()); });
    _column->addWidget(_controls);

    _resizeStrip = new PanelResizeStrip(this);

    // What each notification rebuilds; the subscriptions end first when
    // the screen goes.
    auto guarded = [this](void (PanelScreen::*step)()) {
        // Fits a member function to a stream of any value type. The value is dropped because each
        // step reads the state again. The listener holds a bare `this`, so it must not outlive the
        // screen.
        return [this, step](const auto&) { (this->*step)(); };
    };
    _subscriptions.push_back(_panel->busy.stream().listen(guarded(&PanelScreen::refreshHeader)));
    _subscriptions.push_back(_panel->busy.stream().listen(guarded(&PanelScreen::refreshControls)));
    _subscriptions.push_back(_panel->modified.stream().listen(guarded(&PanelScreen::refreshControls)));
    _subscriptions.push_back(_panel->tabIndex.stream().listen(guarded(&PanelScreen::rebuildBody)));
    _subscriptions.push_back(routes().panelsMinimized.stream().listen(guarded(&PanelScreen::refreshContent)));
    _subscriptions.push_back(routes().panelWidth.stream().listen(guarded(&PanelScreen::refreshContent)));
    _subscriptions.push_back(routes().panels.stream().listen(guarded(&PanelScreen::refreshHeader)));
    _subscriptions.push_back(localSettings().stream().listen(guarded(&PanelScreen::refreshContent)));
    // A new interface language builds the tab's content anew.
    _subscriptions.push_back(kalvo::locale().changes().listen(guarded(&PanelScreen::rebuildForLanguage)));

    // Key events go to the focused child, not to this widget, so they are watched on the
    // application and narrowed down in eventFilter(). Qt drops the filter when this object is
    // destroyed.
    qApp->installEventFilter(this);
    // The body comes first, because refreshContent() decides on the footer slot from the footer
    // made here.
    rebuildBody();
    refreshContent();
}

PanelScreen::~PanelScreen() {
    _subscriptions.clear();
    _saveButtonCheckTimer.stop();
    _panel->subject().stopPhotoFollow(this);
    if (_closeConfirmation) _closeConfirmation->deleteLater();
}

bool PanelScreen::isNarrowAndMinimized() const { return routes().panelsMinimized() && _narrowWindow; }

// Can be called at each layout pass: nothing happens unless the width crosses the narrow limit.
void PanelScreen::setLayoutWidth(double layoutWidth) {
    const bool narrow = LayoutRules::isNarrow(layoutWidth);
    if (narrow == _narrowWindow) return;
    _narrowWindow = narrow;
    refreshContent();
}

// Works both ways: typing a letter sets `modified`, and taking it out again clears it. The flag is
// set only when it changes, so a quiet timer run does not refresh the controls. Between runs the
// flag can lag behind the record.
void PanelScreen::checkForChanges() {
    const bool differs = _panel->subject().jsonText() != _panel->savedJson;
    if (differs && !_panel->modified())
        _panel->modified.set(true);
    else if (!differs && _panel->modified())
        _panel->modified.set(false);
}

void PanelScreen::refreshContent() {
    const bool headerOnly = isNarrowAndMinimized();
    _tabStrip->setVisible(!headerOnly);
    _swipe->setVisible(!headerOnly);
    _footerSlot->setVisible(!headerOnly && _footer);
    _controls->setVisible(!headerOnly);
    // The strip depends on the minimised state alone, the parts above on a narrow window as well.
    // Minimised panels in a wide window therefore keep their tabs and body but lose the strip.
    _resizeStrip->setVisible(!routes().panelsMinimized());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The strip passes its own layout direction to the drag, so it has to match the side on which
    // placeResizeStrip() puts it. Otherwise the drag would widen where it should narrow.
    _resizeStrip->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    _tabStrip->showTabs(_panel->tabs, _panel->tabIndex(), _isNew);
    refreshHeader();
    refreshControls();
    placeResizeStrip();
}

void PanelScreen::rebuildForLanguage() {
    rebuildBody();
    refreshContent();
}

void PanelScreen::refreshHeader() { _header->refresh(_isNew, _narrowWindow); }

void PanelScreen::refreshControls() {
    // The values fill State by position: busy, isNew, archived, modified, store name. Four of them
    // are bools, so a new order in the struct would still compile and mix them up. An unset
    // archived flag counts as false.
    _controls->refresh({_panel->busy(), _isNew, _panel->subject().archived().value_or(false), _panel->modified(),
                        _panel->storeSingularName()});
}

void PanelScreen::rebuildBody() {
    const int index = _panel->tabIndex();
    _tabStrip->showTabs(_panel->tabs, index, _isNew);
    // The selected tab's body and footer, built afresh.
    QWidget* holder = new QWidget();
    holder->setObjectName(QStringLiteral("panelTabBody"));
    holder->setAutoFillBackground(true);
    QPalette pal = holder->palette();
    pal.setColor(QPalette::Window, Theme::colors().surface);
    holder->setPalette(pal);
    auto* layout = new QVBoxLayout(holder);
    // Cleared before the index check, so that with no valid tab inputRefusal() does not look into
    // the body that is about to be deleted.
    _body = nullptr;
    if (index >= 0 && index < _panel->tabs.size()) {
        const PanelTab& tab = _panel->tabs[index];
        layout->setContentsMargins(tab.padding, tab.padding, tab.padding, tab.padding);
        if (tab.body) _body = tab.body();
        if (_body) layout->addWidget(_body);
        // The stretch takes up spare height, which keeps a short body at the top.
        layout->addStretch(1);
        if (_footer) _footer->deleteLater();
        _footer = tab.footer ? tab.footer() : nullptr;
        if (_footer) _footerSlot->layout()->addWidget(_footer);
    }
    // setWidget() would delete the previous body on the spot. Taking it out first and using
    // deleteLater() lets any handler still running inside it return.
    if (QWidget* old = _scroll->takeWidget()) old->deleteLater();
    _scroll->setWidget(holder);
    // The new tab may have a footer where the last one had none, or the reverse, so the slot's
    // visibility is worked out again.
    _footerSlot->setVisible(!isNarrowAndMinimized() && _footer);
}

// The tab strip, the arrows, swipes and Control+Tab all come through here, so an index out of
// range or a disabled tab is turned down in one place. The body is not rebuilt directly but by the
// listener on tabIndex.
void PanelScreen::selectTab(int index) {
    if (index < 0 || index >= _panel->tabs.size()) return;
    if (!panel_tabs::isEnabled(_panel->tabs[index], _isNew)) return;
    _panel->tabIndex.set(index);
}

// This and selectNext() move by exactly one index. A disabled neighbour is not skipped;
// selectTab() refuses it.
void PanelScreen::selectPrevious() {
    if (panel_tabs::hasPrevious(_panel->tabIndex())) selectTab(_panel->tabIndex() - 1);
}

void PanelScreen::selectNext() {
    if (panel_tabs::hasNext(_panel->tabs, _panel->tabIndex(), _isNew)) selectTab(_panel->tabIndex() + 1);
}

void PanelScreen::save() {
    // One save at a time: a second request during the write is dropped.
    if (_panel->busy()) return;
    // Acts only once the change check has seen a change.
    if (!_panel->modified()) return;
    // A field whose text cannot be stored as it stands keeps the record
    // from being saved with a value its owner does not see.
    if (const QString refusal = inputRefusal(); !refusal.isEmpty()) {
        // The refusal is wrapped as an exception so that it appears in the same dialog as a failed
        // write.
        showSaveError(std::make_exception_ptr(KalvoError(refusal)));
        return;
    }
    _panel->busy.set(true);
    auto panel = _panel;
    // Closes and reports success only once the row is written. The panel
    // outlives this view, which hears of the outcome only while it is open;
    // a failure that finds it closed has been logged by the store.
    Pending<void> written = panel->subject().saveCopy().then([panel] {
        // The form that checkForChanges() compares with moves on only after a finished write, so a
        // failed save leaves it as it was and the record still counts as modified.
        panel->savedJson = panel->subject().savedJsonText();
        panel->identifier = panel->recordId();
        if (!panel->subject().isCompleted()) panel->subject().complete();
    });
    // Two chains hang on the same write. This one is tied to the view and only notes that the
    // record is now stored; it swallows a failure because the chain below reports it.
    written.then(this, [this] { _isNew = false; }).catchError([](std::exception_ptr) {});
    // finally() comes after the success step and before the error steps, so `busy` is cleared on
    // either outcome and before the dialog opens. The last catchError() takes what is left when
    // the view is gone and cannot show the error.
    written
        .then([panel] {
            // Without the title given by the opener, the header's title source falls back on the
            // record's own title.
            panel->title.reset();
            routes().showNotification(txt(QStringLiteral("savedSuccessfully")));
            routes().closePanel(panel->recordId());
        })
        .finally([panel] { panel->busy.set(false); })
        .catchError(this, [this](std::exception_ptr error) { showSaveError(error); })
        .catchError([](std::exception_ptr) {});
}

QString PanelScreen::inputRefusal() const { return input_refusal::firstIn(_body); }

void PanelScreen::showSaveError(std::exception_ptr error) {
    // An error that arrives while the view is hidden opens no dialog.
    if (!isVisible()) return;
    _dialog = showSaveErrorDialog(this, error);
}

// The record in memory is changed first, then the store. No stream listened to here stands for the
// archived flag, so the header and the controls are refreshed by hand.
void PanelScreen::archive() {
    _panel->subject().setArchived(true);
    _panel->subject().archiveInStore();
    refreshHeader();
    refreshControls();
}

void PanelScreen::restore() {
    // Unset, not false: the JSON form then has no "archived".
    _panel->subject().setArchived(std::nullopt);
    _panel->subject().unarchiveInStore();
    refreshHeader();
    refreshControls();
}

void PanelScreen::confirmDelete() {
    // A new record has no stored row to delete, and a busy panel already has work under way.
    if (_isNew || _panel->busy()) return;
    auto* dialog = new ContentDialog(this);
    dialog->setObjectName(QStringLiteral("panelDeleteDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(txt(QStringLiteral("delete")), QStringLiteral("delete"), accentRed().normal);
    dialog->setContentText(txt(QStringLiteral("sureDeleteItem")), 13);
    dialog->addAction(txt(QStringLiteral("back")), QDialog::Rejected, &greyButtonStyle());
    dialog->addAction(txt(QStringLiteral("delete")), QDialog::Accepted, &dangerButtonStyle());
    _dialog = dialog;
    auto panel = _panel;
    // Runs when the dialog is answered, long after confirmDelete() has returned. `busy` is set
    // only after a yes, so going back leaves the panel untouched. The captured panel lets the
    // deletion finish even if this view goes meanwhile.
    connect(dialog, &QDialog::finished, this, [this, panel](int answer) {
        if (answer != QDialog::Accepted) return;
        panel->busy.set(true);
        panel->subject()
            .deleteFromStore()
            .then([panel] { routes().closePanel(panel->recordId()); })
            .finally([panel] { panel->busy.set(false); })
            .catchError(this, [this](std::exception_ptr error) { showSaveError(error); })
            .catchError([](std::exception_ptr) {});
    });
    dialog->open();
}

// Closes at once when the last change check found no difference; otherwise it asks first and
// leaves the closing to the flyout's button.
void PanelScreen::closeOrConfirmCancel(QWidget* anchor) {
    if (!_panel->modified()) {
        routes().closePanel(_panel->recordId());
        return;
    }
    // A repeated click keeps the question already on screen instead of stacking a second one.
    if (_closeConfirmation && _closeConfirmation->isVisible()) return;
    auto* flyout = new Flyout(this);
    flyout->setObjectName(QStringLiteral("panelCloseConfirmation"));
    flyout->setAttribute(Qt::WA_DeleteOnClose);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* text = new QLabel(txt(QStringLiteral("sureClosePanel")));
    text->setWordWrap(true);
    text->setMaximumWidth(300);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* sure = new QPushButton(Icons::icon(QStringLiteral("check"), Qt::white), txt(QStringLiteral("sure")));
    sure->setObjectName(QStringLiteral("panelCloseSure"));
    applyButtonStyle(sure, filledButtonStyle());
    auto* back = new CloseButtonInDialog(QStringLiteral("back"));
    row->addWidget(sure);
    row->addWidget(back);
    column->addLayout(row);
    flyout->setContent(content);
    auto panel = _panel;
    // The flyout is the connection's context, so the handler goes when the flyout does. It is
    // closed before the panel, while the view that is its parent still exists.
    connect(sure, &QPushButton::clicked, flyout, [flyout, panel] {
        flyout->close();
        routes().closePanel(panel->recordId());
    });
    _closeConfirmation = flyout;
    // Without an anchor, the default, the question appears at the header's close button.
    flyout->showAt(anchor ? anchor : _header->closeButton());
}

void PanelScreen::openPanelSwitch() {
    auto* menu = new PanelSwitcher(_panel, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QWidget* anchor = _header->switcherButton();
    popup_placement::popupMenu(menu, anchor, popup_placement::Side::below);
}

void PanelScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeResizeStrip();
}

// Taking the focus on show makes Control+Tab work at once, since handleKey() only gets keys sent
// to this view or its children.
void PanelScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void PanelScreen::placeResizeStrip() {
    // On the inner edge: the left one in left-to-right languages.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // No layout manages the strip, so it is placed by hand on each resize. In a view 500 wide it
    // starts at x 0, or at 484 from right to left. At 16 pixels it reaches past the 5 pixel margin
    // onto the surface, so it has to be raised to receive presses there.
    _resizeStrip->setGeometry(rtl ? width() - PanelResizeStrip::kWidth : 0, 0, PanelResizeStrip::kWidth, height());
    _resizeStrip->raise();
}

bool PanelScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    // Keys for widgets outside this view, such as a dialog in its own window, pass untouched.
    if (!target || (target != this && !isAncestorOf(target))) return false;
    // Each key event reaches the filter once per receiver; take the first.
    if (QApplication::focusWidget() && target != QApplication::focusWidget() && target != this) return false;
    return handleKey(static_cast<QKeyEvent*>(event));
}

bool PanelScreen::handleKey(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control) {
        // Only a fresh press of the left Control key arms Control+Tab; its
        // auto-repeat and release disarm it. The right key is not looked at.
        if (KeyInfo::isLeftControl(*event))
            _leftControl = event->type() == QEvent::KeyPress && !event->isAutoRepeat();
        // Control is only noted and goes on to the focused widget.
        return false;
    }
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_Tab && _leftControl) {
        selectTab(panel_tabs::nextEnabled(_panel->tabs, _panel->tabIndex(), _isNew));
        // Consumes the key, as Tab would otherwise also move the focus or reach the field being
        // edited.
        return true;
    }
    return false;
}

// Both pointers are QPointers, so these return null once the dialog or flyout has been deleted.
ContentDialog* PanelScreen::openDialog() const { return _dialog; }
Flyout* PanelScreen::closeConfirmation() const { return _closeConfirmation; }

}  // namespace kalvo
