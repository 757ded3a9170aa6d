// BottomNavBar: in a narrow window, the bar along the bottom that reaches the
// main screens: one button for each screen with a short title, and a "more"
// button whose menu lists the others.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "core/stream.h"

class QHBoxLayout;
class QMenu;
class QToolButton;

namespace kalvo {

class AcrylicSurface;
class BottomNavBarButton;

class BottomNavBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;

    explicit BottomNavBar(QWidget* parent = nullptr);
    ~BottomNavBar() override;

    // Builds the row again from the route table.
    void rebuild();

    QList<BottomNavBarButton*> buttons() const;
    QToolButton* moreButton() const { return _more; }
    // The "more" menu, built when it opens.
    QMenu* moreMenu() const { return _menu; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fillMoreMenu();

    AcrylicSurface* _surface;
    QHBoxLayout* _row;
    QToolButton* _more = nullptr;
    QMenu* _menu = nullptr;
    std::vector<Subscription> _following;
};

}  // namespace kalvo
