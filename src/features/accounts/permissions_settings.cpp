/*
 * Shows a toggle for each entry of the switches' list inside an expander, and builds that content
 * anew from the switches' state whenever the followed switches or locale report a change. The
 * toggles write only to the draft through setDraft(); save() and reset() are reached through two
 * buttons, which are there only while edited() holds. The card keeps no copy of the switch values,
 * so _switches must outlive it.
 */
#include "features/accounts/permissions_settings.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/expander.h"
#include "common_widgets/feed_follower.h"
#include "common_widgets/icons.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/theme.h"
#include "common_widgets/toggle_switch.h"
#include "services/accounts/permissions.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

constexpr int kContentWidth = 400;

// Icon and label take the same colour, accentText, read from the theme when the button is made.
QPushButton* filledButton(const QString& icon, const QString& text, const QString& key, QWidget* parent) {
    auto* button = new QPushButton(Icons::icon(icon, Theme::colors().accentText), text, parent);
    button->setObjectName(key);
    ButtonStyle style;
    style.background = Theme::colors().accent;
    style.foreground = Theme::colors().accentText;
    applyButtonStyle(button, style);
    return button;
}

}  // namespace

PermissionsSettings::PermissionsSettings(QWidget* parent) : PermissionsSettings(permissions(), parent) {}

PermissionsSettings::PermissionsSettings(Permissions& switches, QWidget* parent)
    : QWidget(parent), _switches(switches) {
    setObjectName(QStringLiteral("permissionsSettings"));
    auto* layout = new QVBoxLayout(this);
    // Inset like the other cards of the settings screen.
    layout->setContentsMargins(10, 0, 10, 10);
    // The expander is made once and must exist before follow() is given the callback, because
    // rebuild() uses it. A rebuild replaces its title and content, not the expander itself.
    _expander = new Expander(Icons::icon(QStringLiteral("lock")), txt(QStringLiteral("permissions")), this);
    layout->addWidget(_expander);
    _builder = follow(this, {_switches, kalvo::locale().changes()}, [this] { rebuild(); });
}

void PermissionsSettings::rebuild() {
    _expander->setTitle(txt(QStringLiteral("permissions")));
    // Made without a parent and handed to the expander at the end, once everything is in it.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("permissionsContent"));
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(14, 8, 14, 14);
    auto* column = new QWidget(content);
    column->setFixedWidth(kContentWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* notice = new InfoBar(column);
    notice->setObjectName(QStringLiteral("permissionsNotice"));
    notice->setSeverity(InfoBar::Severity::warning);
    notice->setTitle(txt(QStringLiteral("permissions")));
    notice->setMessage(txt(QStringLiteral("permissionsNotice")));
    layout->addWidget(notice);

    const QString prefix = txt(QStringLiteral("usersCanAccess"));
    for (int i = 0; i < _switches.list.size(); ++i) {
        // The list may be longer than the text keys: with 3 keys and 4 entries, i = 3 still gets a
        // toggle, its label made with an empty key.
        const QString textKey = i < Permissions::textKeys().size() ? Permissions::textKeys()[i] : QString();
        auto* toggle = new ToggleSwitch(prefix + " " + txt(textKey), column);
        toggle->setObjectName(QStringLiteral("permissionSwitch%1").arg(i));
        // An entry the draft does not reach shows as off. The state is set before the connection
        // is made, so filling in the toggle does not write back to the draft.
        toggle->setChecked(i < _switches.draft.size() && _switches.draft[i]);
        connect(toggle, &ToggleSwitch::toggled, this, [this, i](bool on) { _switches.setDraft(i, on); });
        layout->addWidget(toggle);
    }

    if (_switches.edited()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* save = filledButton(QStringLiteral("save"), txt(QStringLiteral("save")), "permissionsSave", column);
        auto* reset =
            filledButton(QStringLiteral("restore"), txt(QStringLiteral("reset")), "permissionsReset", column);
        connect(save, &QPushButton::clicked, this, [this] { _switches.save(); });
        connect(reset, &QPushButton::clicked, this, [this] { _switches.reset(); });
        row->addWidget(save);
        row->addWidget(reset);
        row->addStretch(1);
        layout->addLayout(row);
    }
    outer->addWidget(column);
    // The stretch takes the width left over, which keeps the fixed-width column at the leading
    // edge.
    outer->addStretch(1);
    _expander->setContent(content);
}

}  // namespace kalvo
