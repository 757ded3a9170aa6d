// ChartsRangeSelector: the bar under the statistics header: the range's
// start (opens the range dialog), the number and kind of periods (steps to
// the next interval) and the range's end (opens the range dialog). It
// refreshes whenever the range or the interval changes.
#pragma once

#include <QColor>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;

namespace kalvo {

class ChartsRangeSelector : public QWidget {
    Q_OBJECT
public:
    // The icons of the intervals, in their order.
    static constexpr std::array<char16_t, 5> kIntervalIcons{59583, 59584, 59271, 61082, 58225};

    ChartsRangeSelector(const QColor& muted, QWidget* parent = nullptr);

    QPushButton* startButton() const { return _start; }
    QPushButton* intervalButton() const { return _interval; }
    QPushButton* endButton() const { return _end; }
    QString startText() const;
    QString intervalText() const;
    QString endText() const;

private:
    void refresh();

    QColor _muted;
    QPushButton* _start;
    QPushButton* _interval;
    QPushButton* _end;
    QLabel* _startDate;
    QLabel* _count;
    QLabel* _intervalIcon;
    QLabel* _endDate;
};

}  // namespace kalvo
