// DateTimePicker: the form control for one date or one time of day. It
// shows its value with a date pattern in the interface language and a
// button; a click anywhere on it opens the date or time dialog. Every close
// of the dialog, a dismissal too, reports a value to the owner. The value is
// taken from the parameters once; afterwards only a pick changes it.
#pragma once

#include <QDateTime>
#include <QFrame>
#include <functional>

#include "core/pending.h"

namespace kalvo {

class AcrylicButton;
class Txt;

class DateTimePicker : public QFrame {
    Q_OBJECT
public:
    // The selectable days reach this far either side of the moment of the click.
    static constexpr int kRangeDays = 9999;

    struct Parameters {
        QDateTime value;
        bool pickTime = false;
        QString format;
        QString buttonText;
        QString buttonIcon;
        std::function<void(const QDateTime&)> onChange;
        QString key;
    };

    explicit DateTimePicker(Parameters parameters, QWidget* parent = nullptr);

    QDateTime value() const { return _value; }
    QString shownText() const;
    AcrylicButton* button() const { return _button; }

    // Opens the dialog and, once it has closed, reports and shows the result.
    Pending<void> pick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void take(const QDateTime& value);

    Parameters _parameters;
    QDateTime _value;
    Txt* _text;
    AcrylicButton* _button;
};

}  // namespace kalvo
