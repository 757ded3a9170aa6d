/*
 * Lays out one row whose two texts are filled by refresh(), which runs at construction and again
 * on each event of the user and language streams. A click only asks the offline login service to
 * log out; the address shown changes when the user stream reports.
 */
#include "common_widgets/current_user_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "common_widgets/icons.h"
#include "core/current_user.h"
#include "services/accounts/offline_login_service.h"
#include "services/localization/localization.h"

namespace kalvo {

CurrentUser::CurrentUser(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    auto* contact = new QLabel(this);
    contact->setPixmap(Icons::pixmap(QStringLiteral("contact"), 16, QColor(), devicePixelRatioF()));
    row->addWidget(contact);
    _email = new QLabel(this);
    _email->setObjectName(QStringLiteral("currentUserEmail"));
    row->addWidget(_email);
    _logout = new QPushButton(Icons::icon(QStringLiteral("signOut")), QString(), this);
    _logout->setObjectName(QStringLiteral("btnLogout"));
    _logout->setFlat(true);
    _logout->setCursor(Qt::PointingHandCursor);
    row->addWidget(_logout);
    row->addStretch(1);
    connect(_logout, &QPushButton::clicked, this, [] { offlineLogin().logout(); });
    // The value sent is ignored: refresh() reads the current user and the current wording anew, so
    // one method serves both streams.
    _userChanges = currentUserChanges().stream().listen([this](const int&) { refresh(); });
    _languageChanges = kalvo::locale().changes().listen([this](const int&) { refresh(); });
    // The label and the button start without text, so this fills them without waiting for a
    // change.
    refresh();
}

void CurrentUser::refresh() {
    _email->setText(currentUserInfo().currentUserEmail());
    _logout->setText(txt(QStringLiteral("logout")));
}

}  // namespace kalvo
