// SettingsItem: one row of the settings screen. It edits one clinic-wide or
// per-computer setting in a closed expander whose header carries a badge
// saying whom the setting applies to; a typed or chosen value is stored
// only by the row's Save, and Cancel puts the last saved value back.
#pragma once

#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kalvo {

class Expander;

class SettingsItem : public QWidget {
    Q_OBJECT
public:
    // text: several lines (Enter starts a new one); multiline: one line;
    // dropDown: a choice box over the options; none: the extra control works.
    enum class InputType { text, multiline, dropDown, none };
    // Whom the setting applies to: everyone, or this computer.
    enum class Scope { app, device };
    // A choice: the value stored, the label shown.
    using Option = std::pair<QString, QString>;

    struct Spec {
        QString id;
        QString title;
        QString description;
        QString icon;
        InputType inputType = InputType::text;
        Scope scope = Scope::app;
        std::vector<Option> options;
        QString value;
        std::function<void(const QString&)> onSave;
        // Shown at the bottom of the row; owned by the row.
        QWidget* extra = nullptr;
    };

    explicit SettingsItem(Spec spec, QWidget* parent = nullptr);

    QString id() const { return _spec.id; }
    // The editor's text (the chosen entry's value for a choice box).
    QString controllerText() const { return _controller; }
    QString savedValue() const { return _savedValue; }
    Expander* expander() const { return _expander; }
    // The badge's text: "Applies to: All " or "Applies to: you ".
    static QString appliesToText(Scope scope);

private:
    QWidget* buildEditor();
    QLabel* buildAppliesToIndicator() const;
    QWidget* buildSaveCancelButtons();
    void setController(const QString& text);
    void refresh();
    void save();
    void cancel();

    Spec _spec;
    QString _controller;
    QString _savedValue;
    Expander* _expander = nullptr;
    QPlainTextEdit* _textBox = nullptr;
    QLineEdit* _lineBox = nullptr;
    QComboBox* _combo = nullptr;
    QWidget* _buttons = nullptr;
};

}  // namespace kalvo
