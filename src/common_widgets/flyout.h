// A light-dismiss popup beside an anchor control: closes on a click outside,
// Esc, or (when asked) as soon as the pointer leaves it.
#pragma once

#include <QFrame>
#include <QPointer>

namespace kalvo {

class Flyout : public QFrame {
    Q_OBJECT
public:
    explicit Flyout(QWidget* parent = nullptr);

    // Takes ownership; replaces an earlier content.
    void setContent(QWidget* content);
    QWidget* content() const { return _content; }
    void setCloseOnLeave(bool close) { _closeOnLeave = close; }

    // Opens below the anchor (above when there is no room), inside the
    // anchor's window and screen.
    void showAt(QWidget* anchor);
    QWidget* anchor() const { return _anchor; }

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> _content;
    QPointer<QWidget> _anchor;
    bool _closeOnLeave = false;
};

}  // namespace kalvo
