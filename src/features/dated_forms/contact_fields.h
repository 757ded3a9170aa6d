// ContactFields: a supplier's name and phone side by side, as the receipt
// (issuer) and the lab order (laboratory) have them. Both boxes offer the
// values of earlier records. Each change of the name, typed or chosen,
// goes to the owner first; then, when an earlier record has exactly that
// name (letter case counts), its phone number, even an empty one, replaces
// the phone box's text. The phone box has the call button of its number.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace kalvo {

class CallIconButton;
class SuggestBox;

class ContactFields : public QWidget {
    Q_OBJECT
public:
    struct Parameters {
        QString nameLabelKey;
        QString nameKey;
        QString name;
        QStringList names;
        QString phone;
        QStringList phones;
        // The number of the first earlier record with this name, if any.
        std::function<std::optional<QString>(const QString&)> phoneOf;
        std::function<void(const QString&)> onNameChanged;
        std::function<void(const QString&)> onPhoneChanged;
        // The message under the name box; none when empty.
        QString nameMessageKey;
    };

    explicit ContactFields(Parameters parameters, QWidget* parent = nullptr);

    SuggestBox* nameBox() const { return _name; }
    SuggestBox* phoneBox() const { return _phone; }
    // Null without a message key.
    QLabel* nameMessage() const { return _nameMessage; }
    CallIconButton* callButton() const { return _callButton; }

private:
    void refreshCallButton();

    Parameters _parameters;
    SuggestBox* _name;
    SuggestBox* _phone;
    QLabel* _nameMessage = nullptr;
    QHBoxLayout* _phoneRow;
    CallIconButton* _callButton = nullptr;
};

}  // namespace kalvo
