/*
 * Shows a centred logo, title, explanation and button, and opens the log-in dialog on request, at
 * most one at a time; what comes of the log-in is not handled here.
 */
#include "features/lan/receptionist_login_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common_widgets/app_logo.h"
#include "common_widgets/button_styles.h"
#include "common_widgets/icons.h"
#include "features/lan/receptionist_login_dialog.h"

namespace kalvo {

ReceptionistLoginScreen::ReceptionistLoginScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("receptionistLogin"));
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(14);
    auto* logo = new AppLogo(this);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Receptionist PC"), this);
    QFont big = title->font();
    // Scaled from the inherited font, so the title follows the application's size: 10 points
    // become 16.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* text = new QLabel(QStringLiteral("This computer works with the data of the Doctor PC. Log in to the Doctor PC "
                                           "to continue."),
                            this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setMaximumWidth(420);
    column->addWidget(text, 0, Qt::AlignHCenter);
    auto* open = new QPushButton(Icons::icon(QStringLiteral("link")), QStringLiteral("Connect to Doctor PC"), this);
    open->setObjectName(QStringLiteral("openReceptionistLogin"));
    applyButtonStyle(open, accentButtonStyle());
    connect(open, &QPushButton::clicked, this, &ReceptionistLoginScreen::openDialog);
    column->addWidget(open, 0, Qt::AlignHCenter);
}

// Null while no log-in dialog is open.
ReceptionistLoginDialog* ReceptionistLoginScreen::dialog() const { return _dialog; }

// A second press brings the open dialog to the front. WA_DeleteOnClose destroys a closed dialog
// and the QPointer then turns null, so the next press builds a new one with empty fields and a new
// search.
void ReceptionistLoginScreen::openDialog() {
    if (_dialog) {
        _dialog->raise();
        return;
    }
    _dialog = new ReceptionistLoginDialog(this);
    _dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, unlike exec(), so nothing after this call could rely on a result.
    _dialog->open();
}

}  // namespace kalvo
