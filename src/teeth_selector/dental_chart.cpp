/*
 * Shows a patient's teeth with the noted ones coloured, and lets the user pick a tooth and edit
 * its note on a card. The state is the two dentition flags, the picked tooth and the note text
 * being edited. The handlers for switches, picks, saving and closing change that state and then
 * call rebuild(), which makes a new tooth chart from it and updates the other children. Typing
 * changes only the text held here; the patient object is written when save is clicked.
 */
#include "teeth_selector/dental_chart.h"

#include <QCheckBox>
#include <QResizeEvent>

#include "common_widgets/theme.h"
#include "services/localization/localization.h"
#include "teeth_selector/iso_to_textual_notation.h"
#include "teeth_selector/teeth_selector.h"
#include "teeth_selector/tooth_note_card.h"
#include "teeth_selector/tooth_note_pointer.h"

namespace kalvo {

namespace {
// Room round the tooth chart.
constexpr int chartMarginX = 8;
constexpr int chartMarginTop = 25;
constexpr int chartMarginBottom = 35;
constexpr int switchGap = 12;
// Note card and pointer placement.
constexpr int cardLeft = 20;
// Counted from the top edge for a lower tooth and from the bottom edge for an upper one.
constexpr int cardFromEdge = 100;
constexpr int pointerLeft = 120;
constexpr int pointerFromEdge = 200;

const QColor selectedToothColor = QColor::fromRgba(0xFF323130);
const QColor unselectedToothColor = QColor::fromRgba(0xFF9E9E9E);
const QColor notedToothColor = QColor::fromRgba(0xFFD83B01);

// Ids that begin with 5 to 8 are primary teeth, so "51" counts and "11" does not; one match is
// enough.
bool hasPrimaryNote(const QStringList& ids) {
    for (const QString& id : ids) {
        if (id.startsWith(u'5') || id.startsWith(u'6') || id.startsWith(u'7') || id.startsWith(u'8')) return true;
    }
    return false;
}
}  // namespace

DentalChart::DentalChart(DentalChartPatient& patient, QWidget* parent)
    : QWidget(parent), _patient(patient) {
    // Primary teeth show at first for children and for anyone with a note
    // (even an empty one) on a primary tooth.
    _showPrimary = patient.age() < 14 || hasPrimaryNote(patient.notedTeeth());

    _permanentSwitch = new QCheckBox(this);
    _permanentSwitch->setObjectName(QStringLiteral("dentalChartShowPermanent"));
    _primarySwitch = new QCheckBox(this);
    _primarySwitch->setObjectName(QStringLiteral("dentalChartShowPrimary"));
    connect(_permanentSwitch, &QCheckBox::toggled, this, [this](bool on) {
        // The first rebuild() checks this box, because the flag starts true, and that emits
        // toggled. Returning on an equal value keeps it from starting a rebuild inside a rebuild.
        if (on == _showPermanent) return;
        _showPermanent = on;
        rebuild();
    });
    connect(_primarySwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (on == _showPrimary) return;
        _showPrimary = on;
        rebuild();
    });

    _pointer = new ToothNotePointer(this);
    _card = new ToothNoteCard(this);
    // Kept up to date while typing, because rebuild() writes _noteText back into the card and
    // saveNote() stores it.
    connect(_card, &ToothNoteCard::noteEdited, this, [this](const QString& note) { _noteText = note; });
    connect(_card, &ToothNoteCard::saveClicked, this, &DentalChart::saveNote);
    connect(_card, &ToothNoteCard::closeClicked, this, &DentalChart::closeCard);
    rebuild();
}

QColor DentalChart::tooltipColor() const {
    return Theme::isDark() ? QColor::fromRgba(0xFF2C2C2C) : QColor::fromRgba(0xFFF9F9F9);
}

void DentalChart::rebuild() {
    TeethSelectorParameters p;
    p.selectedColor = selectedToothColor;
    p.unselectedColor = unselectedToothColor;
    for (const QString& id : _patient.notedTeeth()) p.fillColors.insert(id, notedToothColor);
    // The picked tooth is marked even while it has no note yet.
    if (!_selected.isEmpty()) p.fillColors.insert(_selected, notedToothColor);
    p.defaultStrokeColor = QColor::fromRgba(0x00000000);
    p.defaultStrokeWidth = 10;
    p.leftLabel = QStringLiteral("Left");
    p.rightLabel = QStringLiteral("Right");
    p.showPrimary = _showPrimary;
    p.showPermanent = _showPermanent;
    p.onChange = [this](const QStringList& ids) { pick(ids); };
    p.notation = isoToTextualNotation;
    p.tooltipColor = tooltipColor();
    p.tooltipTextStyle.font = font();
    p.tooltipTextStyle.color = Theme::isDark() ? QColor(Qt::white) : QColor(Qt::black);

    // A new chart at every build, so nothing is selected inside it: the
    // picked tooth shows through the fill colours. The old one may be
    // handling the click that led here, so it goes once that has returned.
    if (_chart) {
        _chart->hide();
        _chart->deleteLater();
    }
    _chart = new TeethSelector(p, this);
    // The new chart is the youngest child and would cover the switches, so it goes to the bottom
    // of the stacking order.
    _chart->lower();
    // A child added to a parent that is already visible stays hidden until it is shown.
    _chart->show();

    _permanentSwitch->setText(txt(QStringLiteral("showPermanent")));
    _primarySwitch->setText(txt(QStringLiteral("showPrimary")));
    _permanentSwitch->setChecked(_showPermanent);
    _primarySwitch->setChecked(_showPrimary);

    const bool picked = !_selected.isEmpty();
    _card->setVisible(picked);
    _pointer->setVisible(picked);
    if (picked) {
        _card->setTitle(isoToTextualNotation(_selected));
        _card->setSaveText(txt(QStringLiteral("save")));
        _card->setNote(_noteText);
        _pointer->setColor(tooltipColor());
        _pointer->raise();
        _card->raise();
    }
    placeChildren();
}

// Each tap reaches a chart in which nothing was selected, so tapping the picked tooth again picks
// it once more and loads its stored note.
void DentalChart::pick(const QStringList& ids) {
    if (ids.isEmpty()) {
        _selected.clear();
        _noteText.clear();
    } else {
        _selected = ids.first();
        _noteText = _patient.toothNote(_selected).value_or(QString());
    }
    rebuild();
}

void DentalChart::saveNote() {
    if (_selected.isEmpty()) return;
    // An empty note is stored too: the tooth stays marked.
    _patient.setToothNote(_selected, _noteText);
    // Clearing the pick makes rebuild() hide the card and pointer; the tooth keeps its colour
    // because notedTeeth() now lists it.
    _selected.clear();
    rebuild();
}

// Text left in _noteText is not stored; pick() overwrites it before the card can show again.
void DentalChart::closeCard() {
    _selected.clear();
    rebuild();
}

void DentalChart::resizeEvent(QResizeEvent*) {
    placeChildren();
}

// Also run at the end of rebuild(), since new switch texts change the width of the row and a new
// pick moves the card.
void DentalChart::placeChildren() {
    if (_chart)
        _chart->setGeometry(rect().adjusted(chartMarginX, chartMarginTop, -chartMarginX, -chartMarginBottom));

    // The two switches side by side, centred on the bottom edge.
    const QSize permanent = _permanentSwitch->sizeHint();
    const QSize primary = _primarySwitch->sizeHint();
    const int rowWidth = permanent.width() + switchGap + primary.width();
    const int rowHeight = qMax(permanent.height(), primary.height());
    // With a width of 400 and switches 120 and 100 wide, the row takes 232 and starts at 84.
    const int left = (width() - rowWidth) / 2;
    _permanentSwitch->setGeometry(left, height() - rowHeight, permanent.width(), rowHeight);
    _primarySwitch->setGeometry(left + permanent.width() + switchGap, height() - rowHeight, primary.width(), rowHeight);

    if (_selected.isEmpty()) return;
    // Over the chart for a lower tooth, under it for an upper tooth; the
    // test uses the jaw words the notation itself holds, in any language.
    const QString words = isoToTextualNotation(_selected);
    const bool lower = words.contains(txt(QStringLiteral("lower")));
    const bool upper = words.contains(txt(QStringLiteral("upper")));
    _card->adjustSize();
    int cardTop = 0;
    int cardHeight = _card->sizeHint().height();
    // Both words can be found, for instance when one is part of the other. The card then fills the
    // height between the two margins, 500 in a chart 700 high, unless its own hint is larger.
    if (lower && upper) {
        cardTop = cardFromEdge;
        cardHeight = qMax(cardHeight, height() - 2 * cardFromEdge);
    } else if (lower) {
        cardTop = cardFromEdge;
    } else if (upper) {
        // Measured up from the bottom: a chart 600 high and a card of 180 give a top of 320.
        cardTop = height() - cardFromEdge - cardHeight;
    }
    _card->setGeometry(cardLeft, cardTop, ToothNoteCard::cardWidth, cardHeight);

    // Points up only when the upper word alone was found; its top is then counted from the bottom
    // edge, otherwise from the top.
    _pointer->setPointsDown(lower || !upper);
    const int pointerTop = upper && !lower
                               ? height() - pointerFromEdge - _pointer->height()
                               : (lower ? pointerFromEdge : 0);
    _pointer->move(pointerLeft, pointerTop);
}

}  // namespace kalvo
