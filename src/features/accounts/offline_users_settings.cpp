/*
 * Shows the offline users as a list and offers dialogs to create, edit and delete them and to
 * reset their passwords. The rows belong to the user service: its streams make rebuildList() draw
 * the list anew, and its errorMessage feeds the error bar, into which the dialogs' own checks also
 * report. The create, edit and reset dialogs share one _draft, which is prepared before a dialog
 * is built and then written by its boxes. Saving closes the dialog first, copies the draft and
 * then runs the service calls one after another. A password reset starts from a list row or from a
 * search by username, and both ways end in showResetUserPasswordDialog().
 */
#include "features/accounts/offline_users_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/dialogs/dialog_styling.h"
#include "common_widgets/expander.h"
#include "common_widgets/icons.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/inputs/wheel_guard.h"
#include "common_widgets/service_item.h"
#include "common_widgets/theme.h"
#include "features/doctors/doctors.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/offline_user_service.h"
#include "services/accounts/user_rows.h"
#include "services/localization/date_patterns.h"
#include "services/localization/localization.h"
#include "utils/colors.h"

namespace kalvo {

namespace {

using user_rows::textOrEmpty;

// The first text is the stored role, the second its label. The stored values "admin" and "doctor"
// are also compared literally in buildUserItem(), in the user dialog and in the save handlers, so
// a change here must be made there too.
const std::vector<std::pair<QString, QString>>& roleChoices() {
    static const std::vector<std::pair<QString, QString>> choices{{QStringLiteral("admin"), QStringLiteral("Administrator")},
                                                                  {QStringLiteral("doctor"), QStringLiteral("Doctor")},
                                                                  {QStringLiteral("secretary"), QStringLiteral("Secretary")}};
    return choices;
}

// An empty icon name gives a button without an icon, as the save buttons use it. The key becomes
// the object name.
QPushButton* filledButton(const QString& icon, const QString& text, const QString& key) {
    auto* button = new QPushButton(icon.isEmpty() ? QIcon() : Icons::icon(icon, Theme::colors().accentText), text);
    button->setObjectName(key);
    applyButtonStyle(button, accentButtonStyle());
    return button;
}

QLabel* boldLabel(const QString& text, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// A label above a control, as the dialogs' forms show them.
void addField(QVBoxLayout* layout, const QString& label, QWidget* control) {
    layout->addWidget(new QLabel(label));
    layout->addWidget(control);
}

// The permission map of a stored row: absent gives the role's defaults, and
// so does anything that is not a map of key to true or false.
PermissionMap storedPermissions(const db::Row& row, const QString& role) {
    const auto it = row.find("permissions");
    if (it == row.end() || it->is_null()) return PermissionMap::defaultsFor(role);
    // The map may be stored as a JSON object or as JSON text inside a string. Another type, such
    // as a number, leaves read empty, and the role's defaults are returned below.
    std::optional<PermissionMap> read;
    if (it->is_object())
        read = PermissionMap::fromJson(*it);
    else if (it->is_string())
        read = PermissionMap::fromJsonText(QString::fromStdString(it->get<std::string>()));
    return read ? *read : PermissionMap::defaultsFor(role);
}

// Milliseconds since the epoch. A missing or non-numeric value gives 0, which is then shown as the
// epoch's date; 86400000 would be one day later, 2 January 1970 in UTC.
qint64 createdAt(const db::Row& row) {
    const auto it = row.find("created_at");
    return it != row.end() && it->is_number() ? it->get<qint64>() : 0;
}

}  // namespace

// The first text is the key in the PermissionMap, the second the label of its tick box. The user
// dialog makes one box per entry in this order, so a permission missing here has no box, though
// the draft's map may still hold it.
const std::vector<std::pair<QString, QString>>& OfflineUsersSettings::permissionLabels() {
    static const std::vector<std::pair<QString, QString>> labels{
        {QStringLiteral("patients"), QStringLiteral("Manage Patients")},
        {QStringLiteral("appointments"), QStringLiteral("Manage Appointments")},
        {QStringLiteral("doctors"), QStringLiteral("Manage Doctors")},
        {QStringLiteral("labwork"), QStringLiteral("Manage Labwork")},
        {QStringLiteral("expenses"), QStringLiteral("Manage Expenses")},
        {QStringLiteral("reports"), QStringLiteral("View Reports")},
        {QStringLiteral("settings"), QStringLiteral("Manage Settings")},
        {QStringLiteral("users"), QStringLiteral("Manage Users")},
    };
    return labels;
}

OfflineUsersSettings::OfflineUsersSettings(QWidget* parent)
    : OfflineUsersSettings(offlineUsers(), localAuth(), parent) {}

OfflineUsersSettings::OfflineUsersSettings(OfflineUserService& users, LocalAuthService& auth, QWidget* parent)
    : QWidget(parent), _users(users), _auth(auth) {
    setObjectName(QStringLiteral("offlineUsersSettings"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _item = new ServiceItem(Icons::icon(QStringLiteral("users")), txt(QStringLiteral("users")), this);
    // The sections are built before the subscriptions below, because the listeners use _errorBar
    // and _listLayout, which buildUsersSection() creates.
    _item->addChild(buildUsersSection());
    _item->addChild(buildPasswordResetSection());
    outer->addWidget(_item);

    // The bar shows what the service reports from now on; a message left
    // from before the card was shown is not repeated.
    _subscriptions.push_back(_users.errorMessage.stream().listen([this](const QString& message) { showError(message); }));
    // Both listeners ignore the value they are given; rebuildList() reads the rows from the
    // service itself, so it draws the same list whichever stream called it.
    _subscriptions.push_back(_users.users.stream().listen([this](const auto&) { rebuildList(); }));
    _subscriptions.push_back(_users.updating.stream().listen([this](const auto&) { rebuildList(); }));
    // The first list is drawn from the rows the service already holds. Building the card does not
    // start a load; the Refresh button and a finished save do.
    rebuildList();
}

QWidget* OfflineUsersSettings::buildUsersSection() {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("usersSection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* create = filledButton(QStringLiteral("newUser"), txt(QStringLiteral("newUser")), "newUserButton");
    connect(create, &QPushButton::clicked, this, &OfflineUsersSettings::showNewUserDialog);
    auto* refresh = new QPushButton(Icons::icon(QStringLiteral("refresh")), QStringLiteral("Refresh"));
    refresh->setObjectName(QStringLiteral("refreshUsersButton"));
    // The answer is not awaited here: new rows reach the list through the subscriptions made in
    // the constructor.
    connect(refresh, &QPushButton::clicked, this, [this] { _users.loadUsers(); });
    buttons->addWidget(create);
    buttons->addWidget(refresh);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    _errorBar = new InfoBar(section);
    _errorBar->setObjectName(QStringLiteral("usersErrorBar"));
    _errorBar->setSeverity(InfoBar::Severity::error);
    _errorBar->setTitle(QStringLiteral("Error"));
    _errorBar->hide();
    layout->addWidget(_errorBar);

    _list = new QWidget(section);
    _list->setObjectName(QStringLiteral("usersList"));
    _listLayout = new QVBoxLayout(_list);
    _listLayout->setContentsMargins(0, 0, 0, 0);
    _listLayout->setSpacing(6);
    layout->addWidget(_list);
    return section;
}

QWidget* OfflineUsersSettings::buildPasswordResetSection() {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("passwordResetSection"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(card);
    icon->setPixmap(Icons::pixmap(QStringLiteral("password"), 18));
    heading->addWidget(icon);
    heading->addWidget(boldLabel(txt(QStringLiteral("resetPassword")), card), 1);
    layout->addLayout(heading);
    auto* notice = new InfoBar(card);
    notice->setObjectName(QStringLiteral("offlinePasswordResetNotice"));
    notice->setSeverity(InfoBar::Severity::info);
    notice->setTitle(QStringLiteral("Offline Password Reset"));
    notice->setMessage(
        QStringLiteral("Administrators can reset user passwords. Have the user contact you if they forgot their password."));
    layout->addWidget(notice);
    auto* button = new QPushButton(Icons::icon(QStringLiteral("resetUserPassword")), QStringLiteral("Reset User Password"));
    button->setObjectName(QStringLiteral("resetUserPasswordButton"));
    connect(button, &QPushButton::clicked, this, &OfflineUsersSettings::showPasswordResetDialog);
    layout->addWidget(button, 0, Qt::AlignLeft);
    return card;
}

// Receives the service's reports and also the messages the dialogs set when a required box is
// empty. An empty message hides the bar.
void OfflineUsersSettings::showError(const QString& message) {
    _errorBar->setMessage(message);
    _errorBar->setVisible(!message.isEmpty());
}

// Draws the list from nothing on each call, so pointers to its rows must not be kept across a
// change of the service's users or updating value.
void OfflineUsersSettings::rebuildList() {
    // takeAt(0) hands over the layout entry but leaves its widget a child of _list, so both are
    // deleted. Taking the first entry each time moves the rest up: three entries need three
    // rounds, and the null after them ends the loop.
    while (QLayoutItem* entry = _listLayout->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
    const auto& rows = _users.users();
    // Without rows the label stands alone; the return keeps the divider out of an empty list.
    if (rows.empty()) {
        auto* none = new QLabel(QStringLiteral("No users found"), _list);
        none->setObjectName(QStringLiteral("noUsersFound"));
        none->setAlignment(Qt::AlignCenter);
        _listLayout->addWidget(none);
        return;
    }
    auto* divider = new QFrame(_list);
    divider->setFrameShape(QFrame::HLine);
    _listLayout->addWidget(divider);
    for (const auto& row : rows) _listLayout->addWidget(buildUserItem(row));
}

QWidget* OfflineUsersSettings::buildUserItem(const db::Row& row) {
    const QString id = textOrEmpty(row, "id");
    const QString name = textOrEmpty(row, "username");
    const QString role = textOrEmpty(row, "role");
    const QString email = textOrEmpty(row, "email");

    auto* item = new QFrame(_list);
    // The stored id makes the object name of a row distinct: id "7" gives "userItem_7". The names
    // of the parts inside, such as "userEdit", repeat in each row and have to be looked up within
    // it.
    item->setObjectName(QStringLiteral("userItem_") + id);
    auto* layout = new QHBoxLayout(item);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(12);

    auto* glyph = new QLabel(item);
    glyph->setObjectName(QStringLiteral("userRoleIcon"));
    // A role other than admin or doctor, including an empty or unknown one, falls to the neutral
    // contact icon.
    if (role == QLatin1String("admin"))
        glyph->setPixmap(Icons::pixmap(QStringLiteral("admin"), 22, accentBlue().normal));
    else if (role == QLatin1String("doctor"))
        glyph->setPixmap(Icons::pixmap(QStringLiteral("doctors"), 22, accentGreen().normal));
    else
        glyph->setPixmap(Icons::pixmap(QStringLiteral("contact"), 22, Theme::colors().neutral));
    layout->addWidget(glyph);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    auto* nameLabel = boldLabel(name, item);
    nameLabel->setObjectName(QStringLiteral("userName"));
    nameRow->addWidget(nameLabel);
    auto* roleLabel = new QLabel(QStringLiteral("(") + role + QStringLiteral(")"), item);
    roleLabel->setObjectName(QStringLiteral("userRole"));
    nameRow->addWidget(roleLabel);
    nameRow->addStretch(1);
    column->addLayout(nameRow);
    // The email line is left out when the row has none, so such a row is one line shorter.
    if (!email.isEmpty()) {
        auto* mail = new QLabel(email, item);
        mail->setObjectName(QStringLiteral("userEmail"));
        column->addWidget(mail);
    }
    auto* created = new QLabel(
        QStringLiteral("Created: ") +
            formatDatePattern(QDateTime::fromMSecsSinceEpoch(createdAt(row)), QStringLiteral("yyyy-MM-dd")),
        item);
    created->setObjectName(QStringLiteral("userCreated"));
    QFont small = created->font();
    small.setPixelSize(12);
    created->setFont(small);
    column->addWidget(created);
    layout->addLayout(column, 1);

    // Appends a flat tool button at the right end of the row. The text column has the stretch, so
    // the buttons keep their size and stay at the edge. The returned button is connected by the
    // caller.
    auto iconButton = [item, layout](const QString& icon, const QString& key) {
        auto* button = new QToolButton(item);
        button->setObjectName(key);
        button->setIcon(Icons::icon(icon));
        button->setAutoRaise(true);
        layout->addWidget(button);
        return button;
    };
    // The handler holds its own copy of the row. The parameter refers to an element of the
    // service's list, which can change before the click.
    connect(iconButton(QStringLiteral("edit"), QStringLiteral("userEdit")), &QToolButton::clicked, this,
            [this, row] { showEditUserDialog(row); });
    connect(iconButton(QStringLiteral("password"), QStringLiteral("userResetPassword")), &QToolButton::clicked, this,
            [this, id, name] { showResetUserPasswordDialog(id, name); });
    connect(iconButton(QStringLiteral("delete"), QStringLiteral("userDelete")), &QToolButton::clicked, this,
            [this, id, name] { showDeleteUserDialog(id, name); });
    return item;
}

// Common start of the dialogs here: the caller still adds content and actions and calls open().
// The dialog deletes itself on closing, so later code must not count on the pointer; _dialog is
// set to the dialog made last.
ContentDialog* OfflineUsersSettings::newDialog(const QString& key) {
    auto* dialog = new ContentDialog(this);
    dialog->setObjectName(key);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    _dialog = dialog;
    return dialog;
}

// Builds the form shared by creating and editing. The caller must fill _draft first, because the
// boxes take their starting values from it and then write changes back into it. The caller also
// adds the save button and opens the dialog. The password label and placeholder are passed in
// because the password is required for a new user but may stay blank in an edit.
ContentDialog* OfflineUsersSettings::buildUserDialog(const QString& title, const QString& passwordLabel,
                                                     const QString& passwordPlaceholder) {
    auto* dialog = newDialog(QStringLiteral("userDialog"));
    dialog->setDialogStyle(dialogStyling(this));
    dialog->setTitle(title);
    dialog->setMaximumDialogSize(QSize(460, 640));

    // The form sits in a scroll area because the dialog is at most 640 pixels high and the opened
    // permissions can make the form taller.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumWidth(380);
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* username = new QLineEdit(_draft.username);
    username->setObjectName(QStringLiteral("userUsernameField"));
    username->setPlaceholderText(QStringLiteral("Enter username (required)"));
    // Each change goes straight into _draft, so the save handlers read the draft and need no
    // pointers to the boxes.
    connect(username, &QLineEdit::textChanged, this, [this](const QString& text) { _draft.username = text; });
    addField(layout, txt(QStringLiteral("username")) + QStringLiteral(" *"), username);
    layout->addSpacing(6);

    auto* email = new QLineEdit(_draft.email);
    email->setObjectName(QStringLiteral("userEmailField"));
    email->setPlaceholderText(QStringLiteral("Enter email (optional)"));
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    connect(email, &QLineEdit::textChanged, this, [this](const QString& text) { _draft.email = text; });
    addField(layout, txt(QStringLiteral("email")), email);
    layout->addSpacing(6);

    auto* password = new QLineEdit(_draft.password);
    password->setObjectName(QStringLiteral("userPasswordField"));
    password->setEchoMode(QLineEdit::Password);
    password->setPlaceholderText(passwordPlaceholder);
    connect(password, &QLineEdit::textChanged, this, [this](const QString& text) { _draft.password = text; });
    addField(layout, passwordLabel, password);
    layout->addSpacing(6);

    auto* role = new QComboBox;
    role->setObjectName(QStringLiteral("userRoleCombo"));
    guardWheel(role);
    for (const auto& [value, label] : roleChoices()) role->addItem(label, value);
    // A stored role outside the three choices is not found, and findData() gives -1: the combo
    // then shows no selection, while _draft.role keeps the stored value until the user picks one.
    role->setCurrentIndex(role->findData(_draft.role));
    addField(layout, QStringLiteral("Role *"), role);

    auto* doctorField = new QWidget;
    doctorField->setObjectName(QStringLiteral("userDoctorField"));
    auto* doctorLayout = new QVBoxLayout(doctorField);
    doctorLayout->setContentsMargins(0, 6, 0, 0);
    doctorLayout->setSpacing(4);
    auto* doctor = new QComboBox;
    doctor->setObjectName(QStringLiteral("userDoctorCombo"));
    guardWheel(doctor);
    doctor->setPlaceholderText(QStringLiteral("Select a doctor"));
    // The choices are read once, when the dialog is built. The item shows the doctor's title and
    // carries the id, which is what the draft stores.
    doctors().present().forEach([doctor](const Doctor& d) { doctor->addItem(d.title(), d.id); });
    // An id that is not in the list gives index -1, so the placeholder is shown. This does not
    // change _draft.doctorId, since activated comes from a choice by the user alone.
    doctor->setCurrentIndex(doctor->findData(_draft.doctorId));
    connect(doctor, &QComboBox::activated, this,
            [this, doctor](int index) { _draft.doctorId = index < 0 ? QString() : doctor->itemData(index).toString(); });
    addField(doctorLayout, QStringLiteral("Linked Doctor *"), doctor);
    layout->addWidget(doctorField);
    layout->addSpacing(6);

    auto* permissions = new Expander(QIcon(), QStringLiteral("Permissions"));
    permissions->setObjectName(QStringLiteral("userPermissions"));
    auto* boxes = new QWidget;
    auto* boxesLayout = new QVBoxLayout(boxes);
    boxesLayout->setContentsMargins(14, 8, 14, 8);
    boxesLayout->setSpacing(8);
    // Keeps each box together with its permission key, so that redraw can set the ticks from the
    // draft.
    std::vector<std::pair<QString, QCheckBox*>> ticks;
    for (const auto& [key, label] : permissionLabels()) {
        auto* box = new QCheckBox(label);
        box->setObjectName(QStringLiteral("userPermission_") + key);
        // The capture "key = key" copies the key into the handler; a plain capture of a structured
        // binding is not allowed before C++20.
        connect(box, &QCheckBox::toggled, this, [this, key = key](bool on) { _draft.permissions.set(key, on); });
        boxesLayout->addWidget(box);
        ticks.emplace_back(key, box);
    }
    permissions->setContent(boxes);
    layout->addWidget(permissions);
    layout->addStretch(1);

    // What the role decides: the linked doctor's choice and the ticks.
    auto redraw = [this, doctorField, ticks] {
        // Hiding the field leaves _draft.doctorId as it is: after changing from doctor to
        // secretary and back, the earlier choice is still there. The save handlers pass the id on
        // for the doctor role alone.
        doctorField->setVisible(_draft.role == QLatin1String("doctor"));
        for (const auto& [key, box] : ticks) {
            // setChecked() emits toggled, whose handler writes into _draft.permissions. The
            // blocker keeps this a pure display of the draft.
            const QSignalBlocker block(box);
            box->setChecked(_draft.permissions.value(key));
        }
    };
    // Choosing a role replaces the ticks made by hand with that role's defaults. This also happens
    // when the same role is picked again, because activated reports a choice even if the index
    // stays the same.
    connect(role, &QComboBox::activated, this, [this, role, redraw](int index) {
        if (index < 0) return;
        _draft.role = role->itemData(index).toString();
        _draft.permissions = PermissionMap::defaultsFor(_draft.role);
        redraw();
    });
    // The first drawing uses the draft as the caller filled it, so an edited user's stored
    // permissions show as they are until a role is chosen.
    redraw();

    scroll->setWidget(form);
    dialog->setContent(scroll);
    dialog->addAction(txt(QStringLiteral("cancel")), QDialog::Rejected);
    return dialog;
}

void OfflineUsersSettings::showNewUserDialog() {
    // A fresh draft drops what an earlier dialog left behind, its password included. The ticks
    // then start from the defaults of the role that a new Draft holds.
    _draft = Draft();
    _draft.permissions = PermissionMap::defaultsFor(_draft.role);
    auto* dialog = buildUserDialog(txt(QStringLiteral("newUser")), txt(QStringLiteral("password")) + QStringLiteral(" *"),
                                   txt(QStringLiteral("minimumPasswordLength")));
    auto* save = filledButton(QString(), txt(QStringLiteral("save")), QStringLiteral("userSaveButton"));
    // The save button is added as a plain widget and not as an action with a result, so its
    // handler decides about closing. When a check stops it, the dialog stays open with the input
    // kept.
    dialog->addActionWidget(save);
    connect(save, &QPushButton::clicked, dialog, [this, dialog] {
        if (_draft.username.isEmpty()) {
            // The message goes through the service's value, whose listener shows it in the card's
            // error bar.
            _users.errorMessage.set(QStringLiteral("Username is required"));
            return;
        }
        if (_draft.password.isEmpty()) {
            _users.errorMessage.set(QStringLiteral("Password is required"));
            return;
        }
        dialog->closeWith(QDialog::Accepted);
        // A copy, because the steps below finish later and another dialog may have refilled the
        // shared _draft by then.
        const Draft draft = _draft;
        const bool doctor = draft.role == QLatin1String("doctor");
        // The permissions are written after the user exists, whether or not
        // the card is still on screen.
        OfflineUserService& users = _users;
        // The steps below capture the two services and the copied draft, not this, so they do not
        // touch the card. The services must outlive them.
        LocalAuthService& auth = _auth;
        users
            .createUser(draft.username, draft.password, draft.role,
                        draft.email.isEmpty() ? std::nullopt : std::optional<QString>(draft.email),
                        doctor ? std::optional<QString>(draft.doctorId) : std::nullopt)
            .then([&users, &auth, draft](bool created) {
                // If the user was not created the chain ends here, and neither permissions are
                // written nor the list reloaded.
                if (!created) return;
                // createUser() answers just yes or no, so the new row is looked up by its username
                // to get the id that the permission update needs.
                auth.getUserByUsername(draft.username).then([&users, &auth, draft](const std::optional<db::Row>& row) {
                    if (!row) return;
                    auth.updateUserPermissions(textOrEmpty(*row, "id"), draft.permissions).then([&users](bool) {
                        // The list is reloaded whatever the permission update answered, because
                        // the user exists by now.
                        users.loadUsers();
                    });
                });
            });
    });
    dialog->open();
}

// Fills the draft from the stored row, apart from the password, whose box starts blank. The role
// is set before the permissions are read, as a row without a usable map takes the defaults of that
// role.
void OfflineUsersSettings::showEditUserDialog(const db::Row& row) {
    _draft = Draft();
    _draft.username = textOrEmpty(row, "username");
    _draft.email = textOrEmpty(row, "email");
    _draft.role = textOrEmpty(row, "role");
    _draft.doctorId = textOrEmpty(row, "doctor_id");
    _draft.permissions = storedPermissions(row, _draft.role);
    auto* dialog = buildUserDialog(txt(QStringLiteral("editUser")), txt(QStringLiteral("password")),
                                   txt(QStringLiteral("leaveBlankToKeepUnchanged")));
    auto* save = filledButton(QString(), txt(QStringLiteral("save")), QStringLiteral("userSaveButton"));
    dialog->addActionWidget(save);
    // Taken out of the row here, because row is a reference and the save handler runs after this
    // method has returned.
    const QString id = textOrEmpty(row, "id");
    // Unlike the dialog for a new user, this one checks the username alone: an empty password is
    // allowed and stands for no change.
    connect(save, &QPushButton::clicked, dialog, [this, dialog, id] {
        if (_draft.username.isEmpty()) {
            _users.errorMessage.set(QStringLiteral("Username is required"));
            return;
        }
        dialog->closeWith(QDialog::Accepted);
        const Draft draft = _draft;
        // Turns an empty box into "no value": a blank password is passed as nullopt, while "abc"
        // is passed as that text. The email is treated the same way.
        auto some = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); };
        OfflineUserService& users = _users;
        LocalAuthService& auth = _auth;
        users
            .updateUser(id, draft.username, some(draft.email), some(draft.password), draft.role,
                        draft.role == QLatin1String("doctor") ? std::optional<QString>(draft.doctorId) : std::nullopt)
            .then([&users, &auth, id, draft](bool updated) {
                // Permissions are written after a successful update and not beside it, so a
                // refused update leaves them untouched. The id is already known, so no lookup by
                // name is needed, and the reload follows whatever the permission update answers.
                if (!updated) return;
                auth.updateUserPermissions(id, draft.permissions).then([&users](bool) { users.loadUsers(); });
            });
    });
    dialog->open();
}

void OfflineUsersSettings::showDeleteUserDialog(const QString& id, const QString& name) {
    auto* dialog = newDialog(QStringLiteral("deleteUserDialog"));
    dialog->setTitle(txt(QStringLiteral("delete")));
    // The label reads its text as rich text, so the name is escaped; otherwise angle brackets in a
    // username would be taken for markup and part of the name would vanish from the question.
    auto* text = new QLabel(QStringLiteral("Are you sure you want to delete user <b>%1</b>?").arg(name.toHtmlEscaped()));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    dialog->setContent(text);
    dialog->addAction(txt(QStringLiteral("cancel")), QDialog::Rejected);
    const ButtonStyle red = accentButtonStyle().withBackground(QColor(0xFFC42B1C));
    dialog->addAction(txt(QStringLiteral("delete")), QDialog::Accepted, &red)->setObjectName("deleteUserConfirm");
    // The finished signal also comes after a cancel, so the answer is checked before deleting. The
    // row is not removed here; the list changes when the service's streams report.
    connect(dialog, &QDialog::finished, this, [this, id](int answer) {
        if (answer == QDialog::Accepted) _users.deleteUser(id);
    });
    dialog->open();
}

void OfflineUsersSettings::showResetUserPasswordDialog(const QString& id, const QString& name) {
    // Of the draft just the password is used here. It is cleared because the new box starts empty:
    // a password left from an earlier dialog would otherwise pass the check below without anything
    // typed.
    _draft.password.clear();
    auto* dialog = newDialog(QStringLiteral("resetUserPasswordDialog"));
    dialog->setTitle(txt(QStringLiteral("resetPassword")));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* heading = new QLabel(QStringLiteral("Reset password for user <b>%1</b>").arg(name.toHtmlEscaped()));
    heading->setTextFormat(Qt::RichText);
    layout->addWidget(heading);
    auto* password = new QLineEdit;
    password->setObjectName(QStringLiteral("resetPasswordField"));
    password->setEchoMode(QLineEdit::Password);
    password->setPlaceholderText(QStringLiteral("Enter new password"));
    password->setMinimumWidth(320);
    connect(password, &QLineEdit::textChanged, this, [this](const QString& text) { _draft.password = text; });
    addField(layout, txt(QStringLiteral("password")) + QStringLiteral(" *"), password);
    auto* warning = new InfoBar;
    warning->setSeverity(InfoBar::Severity::warning);
    warning->setTitle(QStringLiteral("Important"));
    warning->setMessage(QStringLiteral("Password reset is immediate and cannot be undone."));
    layout->addWidget(warning);
    dialog->setContent(content);
    dialog->addAction(txt(QStringLiteral("cancel")), QDialog::Rejected);
    auto* reset = filledButton(QString(), txt(QStringLiteral("resetPassword")), QStringLiteral("resetPasswordConfirm"));
    dialog->addActionWidget(reset);
    // As in the save handlers, an empty box leaves the dialog open. The user is given by id, and
    // the name is kept for the closing message alone.
    connect(reset, &QPushButton::clicked, dialog, [this, dialog, id, name] {
        if (_draft.password.isEmpty()) {
            _users.errorMessage.set(QStringLiteral("New password is required"));
            return;
        }
        dialog->closeWith(QDialog::Accepted);
        // The password is read from the draft, which closing the dialog does not clear. The
        // follow-up opens a dialog on this card, so this is passed to then() as its context; the
        // save chains pass none, as they use just the services.
        _users.resetPassword(id, _draft.password).then(this, [this, name](bool reset) {
            // On failure no second dialog opens; this handler adds no message of its own.
            if (!reset) return;
            auto* done = newDialog(QStringLiteral("passwordResetDoneDialog"));
            done->setTitle(QStringLiteral("Password Reset Successful"));
            done->setContentText(QStringLiteral("Password for user %1 has been reset successfully.").arg(name));
            done->addAction(QStringLiteral("OK"), QDialog::Accepted);
            done->open();
        });
    });
    dialog->open();
}

// Finds a user by name and then hands over to showResetUserPasswordDialog(). The dialog stays open
// between searches, so a name can be corrected and searched again; the password is asked for in
// the next dialog.
void OfflineUsersSettings::showPasswordResetDialog() {
    auto* dialog = newDialog(QStringLiteral("findUserDialog"));
    dialog->setTitle(txt(QStringLiteral("resetPassword")));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new QLabel(txt(QStringLiteral("username"))));
    auto* searchRow = new QHBoxLayout;
    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("findUserField"));
    search->setPlaceholderText(QStringLiteral("Enter username to search"));
    search->setMinimumWidth(260);
    auto* find = new QPushButton(QStringLiteral("Find"));
    find->setObjectName(QStringLiteral("findUserButton"));
    searchRow->addWidget(search, 1);
    searchRow->addWidget(find);
    layout->addLayout(searchRow);
    // What the last Find gave; redrawn only by Find.
    auto* result = new QWidget;
    result->setObjectName(QStringLiteral("findUserResult"));
    auto* resultLayout = new QVBoxLayout(result);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(result);
    dialog->setContent(content);
    dialog->addAction(txt(QStringLiteral("close")), QDialog::Rejected);

    // Draws one of three outcomes after removing the previous one: nothing for an empty search
    // without a row, a warning that names the searched text, or a card with the user found. The
    // lambda holds pointers into the dialog, so it must not run after the dialog is gone.
    auto show = [this, dialog, resultLayout, result](const std::optional<db::Row>& row, const QString& searched) {
        while (QLayoutItem* entry = resultLayout->takeAt(0)) {
            delete entry->widget();
            delete entry;
        }
        if (!row) {
            if (searched.isEmpty()) return;
            auto* missing = new InfoBar(result);
            missing->setObjectName(QStringLiteral("userNotFound"));
            missing->setSeverity(InfoBar::Severity::warning);
            missing->setTitle(QStringLiteral("User not found"));
            missing->setMessage(QStringLiteral("No user found with username: ") + searched);
            resultLayout->addWidget(missing);
            return;
        }
        // Id and name are copied out because the row is a reference from the lookup, while the
        // button below may be clicked long after it.
        const QString id = textOrEmpty(*row, "id");
        const QString name = textOrEmpty(*row, "username");
        auto* card = new QFrame(result);
        card->setObjectName(QStringLiteral("userFound"));
        card->setFrameShape(QFrame::StyledPanel);
        auto* cardLayout = new QVBoxLayout(card);
        auto* found = new QLabel(QStringLiteral("User found: <b>%1</b>").arg(name.toHtmlEscaped()), card);
        found->setTextFormat(Qt::RichText);
        cardLayout->addWidget(found);
        // The email line is added just when the row has an email; the role line is added in any
        // case and is blank after its label if the role is missing.
        if (const auto email = user_rows::text(*row, "email"))
            cardLayout->addWidget(new QLabel(QStringLiteral("Email: ") + *email, card));
        cardLayout->addWidget(new QLabel(QStringLiteral("Role: ") + textOrEmpty(*row, "role"), card));
        auto* reset = filledButton(QStringLiteral("password"), QStringLiteral("Reset Password"),
                                   QStringLiteral("foundUserResetButton"));
        // The search dialog is closed before the next one opens, so the two do not stand on top of
        // each other. The context is this and not the dialog, as the next step belongs to the
        // card; id and name are held as copies.
        connect(reset, &QPushButton::clicked, this, [this, dialog, id, name] {
            dialog->closeWith(QDialog::Accepted);
            showResetUserPasswordDialog(id, name);
        });
        cardLayout->addWidget(reset, 0, Qt::AlignLeft);
        resultLayout->addWidget(card);
    };
    connect(find, &QPushButton::clicked, dialog, [this, dialog, search, show] {
        // The text is taken at the moment of the click, so a "not found" message names what was
        // searched even if the box was edited while the lookup ran.
        const QString searched = search->text();
        // The dialog is passed as the context because show draws into its widgets, and the user
        // may close it before the answer arrives.
        _auth.getUserByUsername(searched).then(dialog, [show, searched](const std::optional<db::Row>& row) {
            show(row, searched);
        });
    });
    dialog->open();
}

}  // namespace kalvo
