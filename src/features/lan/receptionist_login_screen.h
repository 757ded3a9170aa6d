// What a receptionist PC shows while nobody is logged in: a short word on
// why, and the button that opens the receptionist log-in.
#pragma once

#include <QPointer>
#include <QWidget>

namespace kalvo {

class ReceptionistLoginDialog;

class ReceptionistLoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReceptionistLoginScreen(QWidget* parent = nullptr);
    ReceptionistLoginDialog* dialog() const;
    void openDialog();

private:
    QPointer<ReceptionistLoginDialog> _dialog;
};

}  // namespace kalvo
