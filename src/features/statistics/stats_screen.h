// StatsScreen: the statistics of the selected range, interval and doctor:
// a header with the range button, the doctor box and the archive switch,
// the range selector, and nine chart cards flowing into as many rows as
// the width needs. The cards are built again whenever the range, the
// interval or the doctor changes; saving records meanwhile does not redraw
// them.
#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QPushButton;

namespace kalvo {

class ChartCard;
class ChartsRangeSelector;
class FlowLayout;

class StatsScreen : public QWidget {
    Q_OBJECT
public:
    explicit StatsScreen(QWidget* parent = nullptr);

    QList<ChartCard*> cards() const { return _cards; }
    QComboBox* doctorBox() const { return _doctors; }
    QPushButton* pickRangeButton() const { return _pickRange; }
    ChartsRangeSelector* rangeSelector() const { return _selector; }
    // Builds the nine cards from what the controller holds now.
    void rebuild();

private:
    void refillDoctors();

    QPushButton* _pickRange;
    QComboBox* _doctors;
    ChartsRangeSelector* _selector;
    QWidget* _cardsArea;
    FlowLayout* _flow;
    QList<ChartCard*> _cards;
};

}  // namespace kalvo
