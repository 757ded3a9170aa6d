// PanelScreen: the view of the front panel. It checks every 750 ms whether
// the working record differs from its saved form, shows the header, tab
// strip, tab body, footer and bottom controls on an acrylic surface, and
// carries out Save, Archive, Restore, Delete and Close.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <memory>

#include "core/stream.h"

class QScrollArea;
class QVBoxLayout;

namespace kalvo {

class AcrylicSurface;
class ContentDialog;
class Flyout;
class Panel;
class PanelBottomControls;
class PanelHeader;
class PanelResizeStrip;
class PanelTabStrip;
class SwipeDetector;

class PanelScreen : public QWidget {
    Q_OBJECT
public:
    PanelScreen(std::shared_ptr<Panel> panel, double width, QWidget* parent = nullptr);
    ~PanelScreen() override;

    const std::shared_ptr<Panel>& panel() const { return _panel; }
    bool isNew() const { return _isNew; }
    double viewWidth() const { return _width; }

    // The width the window gives the root layout, told at each of its
    // passes (the last one stored is taken at first). Only in a narrow
    // window does the header offer minimising, and does a minimised panel
    // show only its header: a wide one keeps the panel whole.
    void setLayoutWidth(double layoutWidth);
    bool inNarrowWindow() const { return _narrowWindow; }

    // The change check of one timer run.
    void checkForChanges();
    // The arrows and swipes: one tab back, one enabled tab on.
    void selectPrevious();
    void selectNext();
    void save();
    // Why a field of the shown tab cannot be saved as it stands (the
    // first such field's sentence); empty when every field can.
    QString inputRefusal() const;
    void archive();
    void restore();
    void confirmDelete();
    void closeOrConfirmCancel(QWidget* anchor = nullptr);
    void openPanelSwitch();

    // The dialog or flyout open now, for tests and the shortcuts.
    ContentDialog* openDialog() const;
    Flyout* closeConfirmation() const;
    PanelHeader* header() const { return _header; }
    PanelTabStrip* tabStrip() const { return _tabStrip; }
    PanelBottomControls* bottomControls() const { return _controls; }
    PanelResizeStrip* resizeStrip() const { return _resizeStrip; }
    QWidget* tabBody() const { return _body; }
    bool leftControlHeld() const { return _leftControl; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isNarrowAndMinimized() const;
    void refreshContent();
    void rebuildForLanguage();
    void refreshHeader();
    void refreshControls();
    void rebuildBody();
    void selectTab(int index);

    void showSaveError(std::exception_ptr error);
    void placeResizeStrip();
    bool handleKey(QKeyEvent* event);

    std::shared_ptr<Panel> _panel;
    double _width;
    bool _narrowWindow = false;
    bool _isNew = true;
    QTimer _saveButtonCheckTimer;
    bool _leftControl = false;

    AcrylicSurface* _surface = nullptr;
    QVBoxLayout* _column = nullptr;
    PanelHeader* _header = nullptr;
    PanelTabStrip* _tabStrip = nullptr;
    SwipeDetector* _swipe = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _body = nullptr;
    QWidget* _footerSlot = nullptr;
    QWidget* _footer = nullptr;
    PanelBottomControls* _controls = nullptr;
    PanelResizeStrip* _resizeStrip = nullptr;
    QPointer<ContentDialog> _dialog;
    QPointer<Flyout> _closeConfirmation;

    std::vector<Subscription> _subscriptions;
};

}  // namespace kalvo
