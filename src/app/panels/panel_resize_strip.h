// The strip on a panel's inner edge that resizes every panel. The drag is
// followed by PanelResizeDrag, not by the strip, so it carries on when the
// panel view (and its strip) is built again at the new width.
#pragma once

#include <QWidget>

namespace kalvo {

class PanelResizeStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 16;

    explicit PanelResizeStrip(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace kalvo
