// The patient's dental chart: the tooth chart with every noted tooth marked,
// switches for the two dentitions and, for the picked tooth, a card to read
// and write its note into the patient's working copy. It never saves.
#pragma once

#include <QPointer>
#include <QWidget>

#include "teeth_selector/dental_chart_patient.h"

class QCheckBox;

namespace kalvo {

class TeethSelector;
class ToothNoteCard;
class ToothNotePointer;

class DentalChart : public QWidget {
    Q_OBJECT
public:
    // The patient belongs to the caller and must outlive the chart.
    explicit DentalChart(DentalChartPatient& patient, QWidget* parent = nullptr);

    // Builds the view again: a new tooth chart, texts and colours looked up anew.
    void rebuild();

    TeethSelector* teethSelector() const { return _chart; }
    ToothNoteCard* noteCard() const { return _card; }
    ToothNotePointer* notePointer() const { return _pointer; }
    QCheckBox* permanentSwitch() const { return _permanentSwitch; }
    QCheckBox* primarySwitch() const { return _primarySwitch; }

    QString selectedTooth() const { return _selected; }
    bool showsPermanent() const { return _showPermanent; }
    bool showsPrimary() const { return _showPrimary; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void pick(const QStringList& ids);
    void saveNote();
    void closeCard();
    void placeChildren();
    QColor tooltipColor() const;

    DentalChartPatient& _patient;
    bool _showPermanent = true;
    bool _showPrimary = false;
    QString _selected;
    QString _noteText;

    QPointer<TeethSelector> _chart;
    QCheckBox* _permanentSwitch;
    QCheckBox* _primarySwitch;
    ToothNotePointer* _pointer;
    ToothNoteCard* _card;
};

}  // namespace kalvo
