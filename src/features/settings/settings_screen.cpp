/*
 * Puts the settings rows and cards into one scrolling column and decides when that column has to
 * be made again. rebuild() records what readAtBuild() returns, clears _worked and fills a new
 * column through addRows() and addCards(). While the screen is visible, an event filter on the
 * application sets _worked once the user acts inside it. showAsNew() rebuilds if that flag is set
 * or the recorded state no longer matches, and otherwise keeps the column. The rows save through
 * callbacks that write either the clinic-wide settings or this computer's local ones.
 */
#include "features/settings/settings_screen.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <functional>

#include "common_widgets/button_styles.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/feed_follower.h"
#include "common_widgets/icons.h"
#include "common_widgets/toggle_switch.h"
#include "core/current_user.h"
#include "core/settings/local_settings.h"
#include "features/accounts/offline_users_settings.h"
#include "features/accounts/permissions_settings.h"
#include "features/prescriptions/visual_prescription_editor.h"
#include "features/lan/lan_mode_settings.h"
#include "features/lan/recept_diagnostics_card.h"
#include "features/settings/backups_settings.h"
#include "features/settings/cache_reset.h"
#include "services/app_state/global_settings_instance.h"
#include "features/settings/my_profile_settings_item.h"
#include "features/settings/settings_item.h"
#include "services/accounts/local_auth_service.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

using InputType = SettingsItem::InputType;
using Scope = SettingsItem::Scope;

// A row titled and described by the texts of `titleKey`.
SettingsItem::Spec row(const QString& id, const QString& titleKey, const QString& icon, InputType input, Scope scope) {
    // The description's key is derived from the title's: "phone" takes its title from "phone" and
    // its description from "phone_desc", so a new row needs both texts.
    SettingsItem::Spec spec;
    spec.id = id;
    spec.title = txt(titleKey);
    spec.description = txt(titleKey + QStringLiteral("_desc"));
    spec.icon = icon;
    spec.inputType = input;
    spec.scope = scope;
    return spec;
}

// The same row whose id, texts and icon share one name.
SettingsItem::Spec row(const QString& name, InputType input, Scope scope) { return row(name, name, name, input, scope); }

// A row that saves a clinic-wide setting as typed or chosen.
SettingsItem::Spec clinicWide(const QString& id, const QString& titleKey, const QString& icon, InputType input,
                              const QString& settingKey) {
    SettingsItem::Spec spec = row(id, titleKey, icon, input, Scope::app);
    spec.value = globalSettings().get(settingKey).value;
    // The key is captured by value because the callback outlives this call. The setting saved
    // carries the key as its id and the text as its value, with the other fields unset.
    spec.onSave = [settingKey](const QString& text) { globalSettings().set(Setting(settingKey, text)); };
    return spec;
}

// Each language is stored as its position in the locale's tables, written as text ("0", "1", ...).
// The language row turns it back with toInt(), so the order of the tables gives the saved number
// its meaning.
std::vector<SettingsItem::Option> languageOptions() {
    std::vector<SettingsItem::Option> options;
    const auto& tables = kalvo::locale().texts();
    for (size_t i = 0; i < tables.size(); ++i) options.emplace_back(QString::number(i), tables[i].name());
    return options;
}

// The English day name is what gets stored and the translated one is the label, so a saved day
// stays valid when the language changes.
std::vector<SettingsItem::Option> dayOptions() {
    std::vector<SettingsItem::Option> options;
    for (const char* day : {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"})
        options.emplace_back(QLatin1String(day), txt(QLatin1String(day)));
    return options;
}

}  // namespace

SettingsScreen::SettingsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("settingsScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(_scroll);
    // The constructor itself makes just the empty scroll area; the rows come from rebuild(), which
    // is tied here to the locale's changes because their texts are fixed when they are built.
    follow(this, {kalvo::locale().changes()}, [this] { rebuild(); });
}

// Flattens all that is compared into one list of texts, in the same order at each call, so that a
// plain != finds a change. If the currency goes from "USD" to "EUR", one entry differs and the
// screen is rebuilt. Something new that a row or card reads when built must be added here, unless
// the local settings' JSON or the default keys already cover it.
QStringList SettingsScreen::readAtBuild() {
    const CurrentUserInfo& user = currentUserInfo();
    QStringList read{user.currentUserId(), user.currentUserRole(), user.isLoggedIn() ? "in" : "out",
                     localAuth().currentUsername(), QString::fromStdString(localSettings().toJson().dump())};
    for (const auto& [key, fallback] : GlobalSettings::defaults()) read << key << globalSettings().get(key).value;
    return read;
}

void SettingsScreen::showAsNew() {
    // With _worked set, the settings are not read for the comparison at all. The scroll position
    // is reset in either case.
    if (_worked || readAtBuild() != _builtWith) rebuild();
    _scroll->verticalScrollBar()->setValue(0);
}

void SettingsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Presses and keys reach the rows and cards, not this screen: the
    // application's events tell whether they were used.
    qApp->installEventFilter(this);
}

void SettingsScreen::hideEvent(QHideEvent* event) {
    // The filter sees the events of the whole application, so it stays installed only while this
    // screen is showing.
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool SettingsScreen::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::TouchBegin:
            // The widget test comes before the cast because an application filter also receives
            // events for objects that are not widgets, such as windows. isAncestorOf() asks for
            // the same window too, so a press in a separate popup does not count, while the press
            // that opened it does. The wheel is in the list as well: scrolling the column is
            // enough to mark it as worked in.
            if (!_worked && watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched))) _worked = true;
            break;
        default:
            break;
    }
    // The event is only observed here; it goes on to its receiver.
    return QWidget::eventFilter(watched, event);
}

void SettingsScreen::rebuild() {
    // The flag and the recorded state are renewed before the rows are made, so both describe the
    // column about to be built.
    _worked = false;
    _builtWith = readAtBuild();
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("settingsList"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 5, 0, 10);
    column->setSpacing(0);

    const CurrentUserInfo& user = currentUserInfo();
    const bool administrator = user.isAdmin();
    addRows(column, administrator);
    addCards(column, administrator, user.isLoggedIn());
    column->addStretch(1);
    // The old rows go with the widget the scroll area held.
    if (QWidget* old = _scroll->takeWidget()) old->deleteLater();
    // setWidget() deletes at once a widget the area still holds. Taking the old one out first and
    // deleting it later lets a row whose own Save led here finish its handler. At the first build
    // there is nothing to take.
    _scroll->setWidget(list);
}

// The administrator's rows are added in separate blocks because they stand between the rows shown
// to everyone; the order of the calls is the order on screen.
void SettingsScreen::addRows(QVBoxLayout* column, bool administrator) {
    auto add = [column](SettingsItem::Spec spec) { column->addWidget(new SettingsItem(std::move(spec))); };
    if (administrator) {
        add(clinicWide("currency", "currency", "currency", InputType::text, GlobalSettings::kCurrency));
        add(clinicWide("prescriptionFot", "prescriptionFooter", "prescriptionFooter", InputType::text,
                       GlobalSettings::kPrescriptionFooter));
        add(clinicWide("phone", "phone", "phone", InputType::multiline, GlobalSettings::kPhone));
    }

    SettingsItem::Spec language = row(QStringLiteral("language"), InputType::dropDown, Scope::device);
    language.options = languageOptions();
    language.value = QString::number(localSettings().selectedLocale);
    // The text is one of the values from languageOptions(), so "1" selects the second table.
    language.onSave = [](const QString& text) {
        localSettings().selectedLocale = text.toInt();
        localSettings().notifyAndPersist();
    };
    add(std::move(language));

    if (administrator) {
        auto day = clinicWide("startingDayOfWeek", "startingDayOfWeek", "startingDay", InputType::dropDown,
                              GlobalSettings::kStartDayOfWeek);
        day.options = dayOptions();
        add(std::move(day));
    }

    SettingsItem::Spec dateFormat = row(QStringLiteral("dateFormat"), InputType::dropDown, Scope::device);
    // The format pattern itself is stored; the label is its translated description.
    dateFormat.options = {{QStringLiteral("MM/dd/yyyy"), txt(QStringLiteral("month/day/year"))},
                          {QStringLiteral("dd/MM/yyyy"), txt(QStringLiteral("day/month/year"))}};
    dateFormat.value = localSettings().dateFormat;
    dateFormat.onSave = [](const QString& text) {
        localSettings().dateFormat = text;
        localSettings().notifyAndPersist();
    };
    add(std::move(dateFormat));

    if (administrator) {
        // Stored per computer, yet the badge says everyone.
        SettingsItem::Spec filter = row(QStringLiteral("doctorsSeeOnlyOwn"), InputType::none, Scope::app);
        // With InputType::none there is no editor to change the text, so Save and Cancel never
        // appear in this row. The switch below stores its state itself as soon as it is flipped.
        filter.value = localSettings().doctorsSeeOnlyOwn ? QStringLiteral("true") : QStringLiteral("false");
        filter.extra = buildDoctorsFilterSwitch();
        add(std::move(filter));
    }

    SettingsItem::Spec reset = row(QStringLiteral("cacheReset"), InputType::none, Scope::device);
    reset.extra = buildCacheResetButton();
    add(std::move(reset));
}

void SettingsScreen::addCards(QVBoxLayout* column, bool administrator, bool loggedIn) {
    // The cards in the order they appear.
    struct Card {
        const char* name;
        bool shown;
        std::function<QWidget*()> build;
    };
    // Each card is held as a function, so that a card the user may not see is never constructed.
    // The profile card depends on being logged in, the others on the administrator's role.
    const Card cards[] = {
        {"lanMode", administrator, [] { return new LanModeSettings(); }},
        {"receptionistDiagnostics", administrator, [] { return new ReceptDiagnosticsCard(); }},
        {"backups", administrator, [] { return new BackupsSettings(); }},
        {"users", administrator, [] { return new OfflineUsersSettings(); }},
        {"prescriptionLayout", administrator, [] { return new VisualPrescriptionEditor(); }},
        {"profile", loggedIn, [] { return new MyProfileSettingsItem(); }},
        {"permissions", administrator, [] { return new PermissionsSettings(); }},
    };
    for (const Card& card : cards) {
        if (card.shown) column->addWidget(card.build());
    }
}

QWidget* SettingsScreen::buildDoctorsFilterSwitch() {
    auto* toggle = new ToggleSwitch(txt(QStringLiteral("enableDoctorsSeeOnlyOwn")));
    toggle->setObjectName(QStringLiteral("doctorsSeeOnlyOwnSwitch"));
    // Set before the signal is connected, so showing the stored state does not save it again.
    toggle->setChecked(localSettings().doctorsSeeOnlyOwn);
    connect(toggle, &ToggleSwitch::toggled, this, [](bool on) { localSettings().setDoctorsSeeOnlyOwn(on); });
    return toggle;
}

QWidget* SettingsScreen::buildCacheResetButton() {
    auto* button = new QPushButton(Icons::icon(QStringLiteral("cacheReset")), txt(QStringLiteral("cacheReset")));
    button->setObjectName(QStringLiteral("cacheResetButton"));
    connect(button, &QPushButton::clicked, this, &SettingsScreen::confirmCacheReset);
    return button;
}

void SettingsScreen::confirmCacheReset() {
    auto* dialog = new ContentDialog(this);
    dialog->setObjectName(QStringLiteral("cacheResetDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(QStringLiteral("Are you sure?"));
    dialog->setContentText(QStringLiteral("This will clear all local data. Any unsaved changes will be lost."));
    dialog->addAction(txt(QStringLiteral("cancel")), QDialog::Rejected);
    // The reset runs with the dialog open; the dialog closes when it ends.
    auto* reset = new QPushButton(txt(QStringLiteral("reset")));
    reset->setObjectName(QStringLiteral("cacheResetConfirm"));
    applyButtonStyle(reset, dangerButtonStyle());
    dialog->addActionWidget(reset);
    // The user can cancel while the reset is still running, and the dialog deletes itself on
    // closing. The QPointer then turns null, and the continuation skips closeWith() instead of
    // calling into a deleted dialog.
    QPointer<ContentDialog> open = dialog;
    connect(reset, &QPushButton::clicked, dialog, [open] {
        resetLocalData(storesLocalBoxes()).then([open] {
            if (open) open->closeWith(QDialog::Accepted);
        });
    });
    _cacheResetDialog = dialog;
    dialog->open();
}

}  // namespace kalvo
