// One appointment in the day timeline: a box in its status colour with the
// title, the quick actions (mark done while not done, change time), the
// notes and doctors lines and the time. A short press opens the
// appointment; a press held for the long-press interval starts dragging it
// (the block in place dims while it is dragged).
#pragma once

#include <QFrame>
#include <QMimeData>
#include <functional>

#include "features/appointments/appointment.h"

class QToolButton;

namespace kalvo {

class TimelineView;

class AppointmentBlock : public QFrame {
    Q_OBJECT
public:
    static inline const QString kMimeType = QStringLiteral("application/x-kalvo-appointment");

    AppointmentBlock(const Appointment& appointment, TimelineView* timeline, QWidget* parent = nullptr);

    const Appointment& appointment() const { return _appointment; }
    QColor colour() const { return _colour; }
    bool isDimmed() const { return _dimmed; }
    void setDimmed(bool dimmed);
    // None for a done appointment.
    QToolButton* markDoneButton() const { return _markDone; }
    QToolButton* changeTimeButton() const { return _changeTime; }

    // What a drag of this block carries: the appointment's id.
    static QMimeData* mimeDataFor(const Appointment& appointment);
    static QString idIn(const QMimeData* data);
    // What follows the pointer: the title in white on the status colour.
    QPixmap dragPixmap() const;

    // The lines as drawn: the title, the notes line (two lines at most),
    // the doctors line and the time.
    QString titleText() const { return _title; }
    QString notesText() const { return _notes; }
    QString doctorsText() const { return _doctors; }
    QString timeText() const { return _time; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The text as drawn at one width: the notes wrapped and the height they
    // make, and the title and the doctors line cut to fit.
    struct Shown {
        int width = -1;
        QStringList notes;
        int height = 0;
        // Cut when first drawn at the width: a width only measured at needs none.
        bool cut = false;
        QString title;
        QString doctors;
    };
    // Kept for the last few widths while the font stays the same: the
    // layouts ask for the height at the block's own width and at the one
    // they give it, over and over, before it is drawn at the latter.
    const Shown& shownAt(int width, bool cut) const;
    void longPressed(int press);
    // Drawn, not made of child labels: a day of many appointments is
    // switched to often, and each block is made anew.
    int textWidth(int width) const;

    Appointment _appointment;
    TimelineView* _timeline;
    QColor _colour;
    // Newest first.
    mutable QList<Shown> _shown;
    QString _title;
    QString _notes;
    QString _doctors;
    QString _time;
    QToolButton* _markDone = nullptr;
    QToolButton* _changeTime = nullptr;
    bool _dimmed = false;
    bool _pressed = false;
    int _press = 0;
};

}  // namespace kalvo
