// CurrentUser: the current user's e-mail address beside a contact icon, and
// the log-out button. Redraws at every log-in and log-out, and words the
// button anew at every change of language.
#pragma once

#include <QWidget>

#include "core/stream.h"

class QLabel;
class QPushButton;

namespace kalvo {

class CurrentUser : public QWidget {
    Q_OBJECT
public:
    explicit CurrentUser(QWidget* parent = nullptr);

    QLabel* emailLabel() const { return _email; }
    QPushButton* logoutButton() const { return _logout; }

private:
    void refresh();

    QLabel* _email;
    QPushButton* _logout;
    Subscription _userChanges;
    Subscription _languageChanges;
};

}  // namespace kalvo
