// The keys that work anywhere in the window: Control with a main screen's
// key (screen_table.h: 1 to 4) makes that screen current, Control+N opens a new record of
// the current screen's kind, Control+S stores the front panel's record,
// Control+F moves to the search field and Esc closes the front panel unless
// a popup, menu, suggestion list or modal dialog is open to take it. The
// new-record and save keys act only while someone is logged in and the
// current screen is enabled for them. A handled key still reaches the
// focused control.
#pragma once

#include <QPointer>

class QKeyEvent;
class QWidget;

namespace kalvo {

class KeyboardShortcuts {
public:
    // Installs the one application-wide handler; later calls do nothing.
    // `context` is the root view, searched by Control+F.
    static void initialize(QWidget* context);
    static bool isInstalled();

    // Acts on one key event; true when it was one of the shortcuts.
    static bool handle(const QKeyEvent& event, QWidget* context);

private:
    static void handleNewItem();
    static void handleSave(QWidget* context);
    static void focusSearchField(QWidget* context);
};

}  // namespace kalvo
