// An inline message bar: a severity icon, a bold title and a message on a
// tinted background, with an optional close button. The message stands
// beside the title while both fit on one line, and under it, across the
// bar's whole width, once they do not.
#pragma once

#include <QFrame>

class QBoxLayout;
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
    // True while the message stands under the title.
    bool isStacked() const;
    // As high as its text needs at its present width, never higher.
    QSize sizeHint() const override;

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshIcon();
    void arrangeText();

    Severity _severity = Severity::info;
    QLabel* _icon;
    QLabel* _title;
    QLabel* _message;
    QBoxLayout* _text;
    QToolButton* _close;
};

}  // namespace kalvo
