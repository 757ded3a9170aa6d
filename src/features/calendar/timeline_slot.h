// One hour of the day timeline: the hour's label, a line, and the blocks
// of the appointments in that hour. It takes dragged appointments: while
// one is over it, it is tinted blue and, when it holds no appointment,
// says where to drop; a drop hands the appointment to the timeline.
#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace kalvo {

class AppointmentBlock;
class TimelineView;

class TimelineSlot : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMinimumHeight = 72;
    static constexpr int kLabelWidth = 60;
    static constexpr int kLineWidth = 1;

    TimelineSlot(int hour, TimelineView* timeline, QWidget* parent = nullptr);

    int hour() const { return _hour; }
    // Drops the blocks and puts these in, one above the other.
    void setBlocks(const QList<AppointmentBlock*>& blocks);
    // Tells the layouts above that the blocks changed the slot's height,
    // at once: left to the posted layout requests, the new height climbs
    // one level a round, and the blocks are drawn squeezed meanwhile.
    void resized();
    QList<AppointmentBlock*> blocks() const { return _blocks; }
    bool isDragOver() const { return _dragOver; }
    QLabel* hourLabel() const { return _label; }
    QLabel* dropHint() const;

    // The hour's label: "h a" in the interface language ("12 AM" for 0).
    static QString hourText(int hour);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setDragOver(bool over);

    int _hour;
    TimelineView* _timeline;
    QLabel* _label;
    mutable QLabel* _hint = nullptr;
    QVBoxLayout* _column;
    QList<AppointmentBlock*> _blocks;
    bool _dragOver = false;
};

}  // namespace kalvo
