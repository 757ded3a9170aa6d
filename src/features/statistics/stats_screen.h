// StatsScreen: the statistics of the selected range, interval and doctor:
// a header with the range button, the doctor box and the archive switch,
// the range selector, and nine chart cards flowing into as many rows as
// the width needs, each making its chart when it comes into view. The
// cards are built again whenever the range, the interval or the doctor
// changes and they would show other figures; saving records meanwhile does
// not redraw them. Kept between visits, it is shown again scrolled to the
// top, its cards made again when what they show changed; while it is kept
// hidden, changes of the range wait for that showing.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

#include "common_widgets/kept_screen.h"

class QComboBox;
class QPushButton;
class QScrollArea;

namespace kalvo {

class ChartCard;
class ChartsRangeSelector;
class FeedFollower;
class FlowLayout;

class StatsScreen : public QWidget, public KeptScreen {
    Q_OBJECT
public:
    explicit StatsScreen(QWidget* parent = nullptr);

    QList<ChartCard*> cards() const { return _cards; }
    QComboBox* doctorBox() const { return _doctors; }
    QPushButton* pickRangeButton() const { return _pickRange; }
    ChartsRangeSelector* rangeSelector() const { return _selector; }
    // Builds the nine cards from what the controller holds now.
    void rebuild();
    void showAsNew() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the patients of the range tell: read for two charts below the
    // first rows, apart from the rest, since each patient is looked up.
    struct PatientFigures {
        QList<double> newPatients;
        std::array<int, 2> femaleMale{};
        bool operator==(const PatientFigures&) const = default;
    };
    // What the cards show, read from the controller.
    struct Figures {
        QStringList labels;
        qsizetype appointments = 0;
        QList<double> counts;
        QList<double> payments;
        QList<double> expenses;
        // None until read: cards built with the screen read it just after
        // the screen is shown, or when one of its charts is made first.
        std::optional<PatientFigures> patients;
        QList<std::array<double, 2>> doneMissed;
        QList<double> timeOfDay;
        QList<double> dayOfWeek;
        QList<double> dayOfMonth;
        QList<double> monthOfYear;
        QString interval;
        QString currency;
        bool operator==(const Figures&) const = default;
    };
    static Figures figuresNow(bool withPatients);
    static PatientFigures patientFiguresNow();
    // What the cards built show of the patients, read now if not yet.
    const PatientFigures& patientFiguresShown();
    void buildCards(const Figures& figures);
    // Builds the cards when there are none or they would show other figures.
    void catchUp();
    void refillDoctors();
    // Makes the charts the view shows, or shows a part of.
    void makeChartsInView();

    QPushButton* _pickRange;
    QComboBox* _doctors;
    ChartsRangeSelector* _selector;
    QScrollArea* _scroll;
    QWidget* _cardsArea;
    FlowLayout* _flow;
    QList<ChartCard*> _cards;
    Figures _shown;
    FeedFollower* _cardsFollower;
    bool _makingCharts = false;
    // Whether the cards have been drawn since they were built.
    bool _cardsPainted = false;
};

}  // namespace kalvo
