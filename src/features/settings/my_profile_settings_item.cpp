/*
 * Shows a form with the current username and an empty password field, and saves them in up to two
 * asynchronous steps. The name comes first and is sent only when it differs from the current one;
 * the password follows once the name is settled and is sent only when one was typed. A refused
 * name ends the run before the password is touched. Success is reported once, after the last step
 * that was needed.
 */
#include "features/settings/my_profile_settings_item.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/expander.h"
#include "common_widgets/icons.h"
#include "services/accounts/local_auth_service.h"

namespace kalvo {

namespace {

// In pixels and with the margins included: the fields get 400 - 16 - 16 = 368.
constexpr int kContentWidth = 400;

}  // namespace

MyProfileSettingsItem::MyProfileSettingsItem(QWidget* parent) : MyProfileSettingsItem(localAuth(), parent) {}

MyProfileSettingsItem::MyProfileSettingsItem(LocalAuthService& auth, QWidget* parent)
    : QWidget(parent), _auth(auth) {
    setObjectName(QStringLiteral("myProfileSettings"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 0, 10, 10);
    _expander = new Expander(Icons::icon(QStringLiteral("profile")), QStringLiteral("My Profile"), this);
    outer->addWidget(_expander);

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(content);
    column->setFixedWidth(kContentWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(QStringLiteral("Username"), column));
    _username = new QLineEdit(_auth.currentUsername(), column);
    _username->setObjectName(QStringLiteral("profileUsername"));
    _username->setPlaceholderText(QStringLiteral("Username"));
    layout->addWidget(_username);
    layout->addSpacing(10);
    layout->addWidget(new QLabel(QStringLiteral("New Password (leave blank to keep current)"), column));
    _password = new QLineEdit(column);
    _password->setObjectName(QStringLiteral("profilePassword"));
    _password->setPlaceholderText(QStringLiteral("New Password"));
    _password->setEchoMode(QLineEdit::Password);
    layout->addWidget(_password);
    layout->addSpacing(15);
    auto* update = new QPushButton(QStringLiteral("Update Profile"), column);
    update->setObjectName(QStringLiteral("profileUpdate"));
    applyButtonStyle(update, accentButtonStyle());
    connect(update, &QPushButton::clicked, this, &MyProfileSettingsItem::updateProfile);
    layout->addWidget(update, 0, Qt::AlignLeft);
    row->addWidget(column);
    row->addStretch(1);
    _expander->setContent(content);
}

// Trimming comes before the checks, so a name of spaces only is refused as empty, and a password
// of spaces only counts as left blank.
void MyProfileSettingsItem::updateProfile() {
    const QString name = _username->text().trimmed();
    const QString password = _password->text().trimmed();
    if (name.isEmpty()) {
        showError(QStringLiteral("Username cannot be empty"));
        return;
    }
    // An unchanged name skips the rename, so a click meant only for the password makes no call to
    // updateUsername().
    if (name == _auth.currentUsername()) {
        updatePassword(password);
        return;
    }
    // The password is captured as it was at the click; typing in the field while the rename runs
    // does not change what is saved.
    _auth.updateUsername(name).then(this, [this, password](bool renamed) {
        if (!renamed) {
            showError(QStringLiteral("Username already taken"));
            return;
        }
        updatePassword(password);
    });
}

// May run after a successful rename. The two steps are not one transaction: if the password is
// refused, the new name stays, and the error speaks of the password alone.
void MyProfileSettingsItem::updatePassword(const QString& password) {
    if (password.isEmpty()) {
        showSuccess();
        return;
    }
    _auth.resetUserPassword(_auth.currentUserId(), password).then(this, [this](bool replaced) {
        if (!replaced) {
            showError(QStringLiteral("Failed to update password"));
            return;
        }
        showSuccess();
    });
}

void MyProfileSettingsItem::showError(const QString& message) { showDialog(QStringLiteral("Error"), message); }

// The dialog does not block, so the field is cleared while it is still open, and the next click
// then keeps the password. After an error the typed text stays in place for another try.
void MyProfileSettingsItem::showSuccess() {
    showDialog(QStringLiteral("Success"), QStringLiteral("Profile updated successfully"));
    _password->clear();
}

// open() returns at once, and the dialog deletes itself when closed, so callers neither wait for
// it nor free it.
void MyProfileSettingsItem::showDialog(const QString& title, const QString& text) {
    auto* dialog = new ContentDialog(this);
    dialog->setObjectName(QStringLiteral("profileDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(title);
    dialog->setContentText(text);
    dialog->addAction(QStringLiteral("OK"), QDialog::Accepted);
    _dialog = dialog;
    dialog->open();
}

}  // namespace kalvo
