#include "app/shell/keyboard_shortcuts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

#include "app/panels/panel_screen.h"
#include "app/shell/routes.h"
#include "common_widgets/escape_takers.h"
#include "core/current_user.h"
#include "features/wiring/record_openers.h"
#include "services/app_state/launch.h"
#include "utils/logger.h"

namespace kalvo {

namespace {

// Sees each key event once, where it first enters the application: at the
// window, before the focused control.
class ShortcutFilter : public QObject {
public:
    explicit ShortcutFilter(QWidget* context) : QObject(qApp), _context(context) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWindowType())
            KeyboardShortcuts::handle(*static_cast<QKeyEvent*>(event), _context);
        return false;
    }

private:
    QPointer<QWidget> _context;
};

bool installed = false;

// Creating and saving records is for a logged-in user on a screen open to them.
bool mayChangeRecords() { return launch().loggedIn() && routes().currentRoute().enabled; }

// A list a form opens over its fields says it takes Esc (escape_takers);
// a popup window (menu, flyout) or a modal dialog (the image viewer among
// them) has the keyboard and takes it too. The front panel and its unsaved
// edits stay.
bool escapeBelongsToSomethingAbove() {
    return escape_takers::anyShown() || QApplication::activePopupWidget() != nullptr ||
           QApplication::activeModalWidget() != nullptr;
}

}  // namespace

void KeyboardShortcuts::initialize(QWidget* context) {
    if (installed) return;
    installed = true;
    qApp->installEventFilter(new ShortcutFilter(context));
}

bool KeyboardShortcuts::isInstalled() { return installed; }

bool KeyboardShortcuts::handle(const QKeyEvent& event, QWidget* context) {
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return false;
    const bool control = event.modifiers().testFlag(Qt::ControlModifier);
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    if (control && !keypad) {
        if (const MainScreen* screen = routes().screenWithShortcut(event.key()))
            if (routes().showScreen(screen->identifier)) return true;
    }
    if (control) {
        switch (event.key()) {
            case Qt::Key_N: handleNewItem(); return true;
            case Qt::Key_F: focusSearchField(context); return true;
            case Qt::Key_S: handleSave(context); return true;
            default: break;
        }
    }
    if (event.key() == Qt::Key_Escape && !routes().panels().isEmpty() && !escapeBelongsToSomethingAbove()) {
        routes().closePanel(routes().panels().last()->recordId());
        return true;
    }
    return false;
}

void KeyboardShortcuts::handleNewItem() {
    if (!mayChangeRecords()) return;
    const QString screen = routes().currentRoute().identifier;
    if (screen == QLatin1String("doctors")) {
        if (currentUserInfo().hasPermission(QStringLiteral("doctors"))) recordOpeners().openNewDoctor();
    } else if (screen == QLatin1String("patients")) {
        recordOpeners().openNewPatient();
    } else if (screen == QLatin1String("calendar")) {
        recordOpeners().openNewAppointment();
    }
}

void KeyboardShortcuts::handleSave(QWidget* context) {
    if (!mayChangeRecords() || routes().panels().isEmpty()) return;
    std::shared_ptr<Panel> panel = routes().panels().last();
    const QString kind = panel->subject().storeName();
    static const QStringList savedKinds{QStringLiteral("patients"), QStringLiteral("appointments"),
                                        QStringLiteral("doctors")};
    if (!savedKinds.contains(kind)) return;
    // As the panel's Save: not while a field of its shown tab cannot be
    // stored as it stands.
    if (context) {
        QWidget* window = context->window();
        QList<PanelScreen*> screens = window->findChildren<PanelScreen*>();
        if (auto* own = qobject_cast<PanelScreen*>(window)) screens.prepend(own);
        for (const PanelScreen* screen : screens) {
            if (screen->panel() != panel) continue;
            if (const QString refusal = screen->inputRefusal(); !refusal.isEmpty()) {
                logger(QStringLiteral("Control+S did not save the record: ") + refusal);
                return;
            }
        }
    }
    // The panel is not told: it keeps comparing with its former saved form.
    panel->subject().saveCopy().catchError([](std::exception_ptr error) {
        logger(QStringLiteral("Control+S did not save the record: ") + errorText(error));
    });
}

void KeyboardShortcuts::focusSearchField(QWidget* context) {
    try {
        if (!context) return;
        for (QLineEdit* field : context->window()->findChildren<QLineEdit*>(QStringLiteral("dataTableSearch"))) {
            if (field->isVisible() && field->isEnabled()) {
                field->setFocus(Qt::ShortcutFocusReason);
                field->selectAll();
                return;
            }
        }
    } catch (...) {
        consolePrint(QStringLiteral("Error focusing search field: ") + errorText(std::current_exception()));
    }
}

}  // namespace kalvo
