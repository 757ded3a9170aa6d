// The phone button beside a phone number: opens the "tel:" link of the number
// with the system's handler. An empty number shows nothing.
#pragma once

#include <QWidget>

class QToolButton;

namespace kalvo {

class CallIconButton : public QWidget {
    Q_OBJECT
public:
    explicit CallIconButton(const QString& phoneNumber, QWidget* parent = nullptr);

    const QString& phoneNumber() const { return _number; }
    QToolButton* button() const { return _button; }

private:
    QString _number;
    QToolButton* _button = nullptr;
};

}  // namespace kalvo
