// An inline message bar: a severity icon, a bold title and a message on a
// tinted background, with an optional close button.
#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace kalvo {

class InfoBar : public QFrame {
    Q_OBJECT
public:
    enum class Severity { info, success, warning, error };

    explicit InfoBar(QWidget* parent = nullptr);

    void setSeverity(Severity severity);
    Severity severity() const { return _severity; }
    void setTitle(const QString& title);
    void setMessage(const QString& message);
    void setClosable(bool closable);
    QString title() const;
    QString message() const;

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshIcon();

    Severity _severity = Severity::info;
    QLabel* _icon;
    QLabel* _title;
    QLabel* _message;
    QToolButton* _close;
};

}  // namespace kalvo
