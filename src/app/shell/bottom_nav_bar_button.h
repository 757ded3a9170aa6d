// One main screen's button in the bottom bar: its icon in a rounded box
// (blue with a white icon when selected) over its short title.
#pragma once

#include <QAbstractButton>

namespace kalvo {

class BottomNavBarButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kIconSize = 18;
    static constexpr int kLabelSize = 12;

    BottomNavBarButton(const QString& label, const QString& icon, const QString& identifier, bool selected,
                       QWidget* parent = nullptr);

    const QString& label() const { return _label; }
    const QString& identifier() const { return _identifier; }
    bool isSelected() const { return _selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Finds the route and navigates to it when it is enabled for the user.
    void select();

    QString _label;
    QString _icon;  // a name of the icon table
    QString _identifier;
    bool _selected;
};

}  // namespace kalvo
