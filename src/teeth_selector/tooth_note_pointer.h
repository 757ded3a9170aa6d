// The large caret that points from the note card towards the teeth, with a
// faint grey shadow on its far side.
#pragma once

#include <QColor>
#include <QWidget>

namespace kalvo {

class ToothNotePointer : public QWidget {
    Q_OBJECT
public:
    static constexpr int iconSize = 90;
    static constexpr int shadowOffset = 10;

    explicit ToothNotePointer(QWidget* parent = nullptr);

    // Down towards the lower jaw, or up towards the upper jaw.
    void setPointsDown(bool down);
    bool pointsDown() const { return _down; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _down = true;
    QColor _color = Qt::white;
};

}  // namespace kalvo
