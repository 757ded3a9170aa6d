// The drag of a panel's resize strip: from the press on the strip until the
// left button is released anywhere, each pointer move sets the shared panel
// width. It watches the whole application, so replacing the panel view in
// the middle of a drag does not end it.
#pragma once

#include <QObject>

namespace kalvo {

class PanelResizeDrag : public QObject {
    Q_OBJECT
public:
    static constexpr double kMinPanelWidth = 360;
    static constexpr double kMaxPanelWidth = 720;

    static PanelResizeDrag& instance();

    // Starts a drag at the pointer's global x.
    void begin(double globalX, bool rightToLeft);
    void end();
    bool isResizing() const { return _resizing; }
    // Takes a pointer move to this global x.
    void moveTo(double globalX);

    // The width a drag of dx pixels from `startWidth` gives: the inner edge
    // follows the pointer, so a drag towards the main screen widens.
    static double widthAfterDrag(double startWidth, double dx, bool rightToLeft);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PanelResizeDrag() = default;

    bool _resizing = false;
    bool _rightToLeft = false;
    double _startX = 0;
    double _startWidth = 0;
};

}  // namespace kalvo
