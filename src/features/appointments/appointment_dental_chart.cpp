/*
 * Builds and runs a tab that edits the tooth entries of an appointment held by reference, so
 * changes go straight into the caller's object. The state behind the display is that entry list
 * and the id of the active tooth. Handlers change these first, then load the notes if another
 * tooth became active, then redraw the chart, the chips and the details pane from them. The chart
 * and the notes box live through redraws, while the chips and the pane are built anew. Picking
 * photos ends later, so its result is matched to a tooth by id and not by a kept pointer.
 */
#include "features/appointments/appointment_dental_chart.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QToolButton>

#include "common_widgets/button_styles.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/icons.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/inputs/image_picker.h"
#include "common_widgets/theme.h"
#include "features/appointments/appointment_form.h"
#include "features/appointments/procedure_templates.h"
#include "features/appointments/tooth_media.h"
#include "features/patients/patient.h"
#include "services/localization/localization.h"
#include "teeth_selector/teeth_selector.h"
#include "utils/clock.h"
#include "utils/colors.h"

namespace kalvo {

using appointment_form::kGap;

namespace {

constexpr int kNotesLines = 6;

// The label has no parent yet; the layout it is added to gives it one. The bold font is a copy of
// the label's own, so family and size stay as they were.
QLabel* heading(const QString& key) {
    auto* label = new QLabel(txt(key));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// The grey of chips and template buttons that are not highlighted.
ButtonStyle greyStyle(const QColor& foreground) {
    ButtonStyle style;
    style.background = Theme::colors().surfaceAlt;
    style.foreground = foreground;
    return style;
}

// Takes keys of texts, not the texts themselves, for the tooltip. The button gets its parent once
// the row it is put in joins the layout of a card.
QToolButton* iconButton(const QString& icon, const QString& tooltipKey, const QString& objectName) {
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(Icons::icon(icon));
    button->setToolTip(txt(tooltipKey));
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// Age is the plain difference of years: born in 2011, a patient counts as 13 all through 2024 and
// starts with primary teeth shown, but counts as 14 from the first day of 2025 and does not.
// Without a patient the primary teeth start hidden. All widgets must exist before the three calls
// at the end, which fill, draw and size them.
AppointmentDentalChart::AppointmentDentalChart(Appointment& appointment, std::function<void(const QString&)> notify,
                                               QWidget* parent)
    : QWidget(parent), _appointment(appointment), _notify(std::move(notify)) {
    setObjectName(QStringLiteral("appointmentDentalChart"));
    // Children under 14 (by year) also have primary teeth.
    if (const Patient* patient = _appointment.findPatient())
        _showPrimary = clock::now().date().year() - patient->birth < kPrimaryUntilAge;
    // The tab opens on the first entry if there is one; otherwise no tooth is active and the pane
    // shows its placeholder.
    if (!_appointment.toothEntries.isEmpty()) _active = _appointment.toothEntries.first().toothId;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    auto* instructions = new InfoBar(this);
    instructions->setSeverity(InfoBar::Severity::info);
    instructions->setClosable(false);
    instructions->setTitle(txt(QStringLiteral("appointmentDentalChart")));
    instructions->setMessage(txt(QStringLiteral("appointmentTeethInstructions")));
    column->addWidget(instructions);

    // The direction given here is provisional: arrange() sets it from the width, at the end of the
    // constructor and at every resize.
    _split = new QBoxLayout(QBoxLayout::TopToBottom);
    _split->setSpacing(kGap);
    _chartArea = new QWidget(this);
    auto* chartColumn = new QVBoxLayout(_chartArea);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    // Empty parameters just to create the control; redraw() at the end of the constructor sets the
    // real ones through refreshChart().
    TeethSelectorParameters none;
    _chart = new TeethSelector(none, _chartArea);
    _chart->setObjectName(QStringLiteral("appointmentTeethSelector"));
    _chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Centred by stretches, not by alignment, so it takes the width it is allowed.
    auto* chartRow = new QHBoxLayout;
    chartRow->addStretch(0);
    chartRow->addWidget(_chart, 1);
    chartRow->addStretch(0);
    chartColumn->addLayout(chartRow);
    auto* switches = new QHBoxLayout;
    _permanentBox = new QCheckBox(txt(QStringLiteral("showPermanent")), _chartArea);
    // Set before the signal is connected, so giving the box its first state does not run the
    // handler and redraw a half-built tab. The other box follows the same order.
    _permanentBox->setChecked(_showPermanent);
    connect(_permanentBox, &QCheckBox::toggled, this, &AppointmentDentalChart::setShowPermanent);
    _primaryBox = new QCheckBox(txt(QStringLiteral("showPrimary")), _chartArea);
    _primaryBox->setChecked(_showPrimary);
    connect(_primaryBox, &QCheckBox::toggled, this, &AppointmentDentalChart::setShowPrimary);
    switches->addStretch(1);
    switches->addWidget(_permanentBox);
    switches->addWidget(_primaryBox);
    switches->addStretch(1);
    chartColumn->addLayout(switches);
    chartColumn->addStretch(1);
    _split->addWidget(_chartArea, 1);
    // This slot stays for the life of the tab and carries the width set by arrange();
    // rebuildPane() swaps the pane inside it, so the new pane needs no sizing of its own.
    _paneSlot = new QWidget(this);
    auto* paneLayout = new QVBoxLayout(_paneSlot);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    _split->addWidget(_paneSlot);
    column->addLayout(_split);

    _chipsBox = new QWidget(this);
    (new QVBoxLayout(_chipsBox))->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_chipsBox);

    // Made once, without a parent: rebuildPane() moves it into the card of the active tooth, or
    // keeps it hidden under the tab when there is none.
    _notes = new QPlainTextEdit;
    _notes->setObjectName(QStringLiteral("toothNotes"));
    _notes->setPlaceholderText(txt(QStringLiteral("toothNotesPlaceholder")));
    // Six lines of text and 14 pixels more: a line spacing of 16 gives 6 * 16 + 14 = 110 pixels.
    _notes->setFixedHeight(QFontMetrics(_notes->font()).lineSpacing() * kNotesLines + 14);
    // Typing changes the entry only: nothing is redrawn, so focus stays.
    connect(_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (AppointmentToothEntry* entry = activeEntry()) entry->notes = _notes->toPlainText();
    });
    loadNotes();
    redraw();
    arrange();
}

// Looks the entry up at every call instead of keeping a pointer, because adding or removing
// entries can move the others in the list. Use the result before the list changes again, and
// expect null when no tooth is active.
AppointmentToothEntry* AppointmentDentalChart::activeEntry() {
    return _active ? tooth_media::entryFor(_appointment, *_active) : nullptr;
}

// Returns the entry already there, so choosing a tooth twice neither duplicates it nor resets its
// data. A new one goes to the end of the list, which also makes its chip the last. The reference
// holds until the list next changes.
AppointmentToothEntry& AppointmentDentalChart::ensureEntry(const QString& toothId) {
    if (AppointmentToothEntry* entry = tooth_media::entryFor(_appointment, toothId)) return *entry;
    _appointment.toothEntries.append(AppointmentToothEntry(toothId));
    return _appointment.toothEntries.last();
}

// Reads the active entry, so _active must be set before the call. It replaces the whole text and
// with it the cursor position, which is why it is called when the active tooth may have changed
// and not from redraw().
void AppointmentDentalChart::loadNotes() {
    const AppointmentToothEntry* entry = activeEntry();
    // setPlainText() emits textChanged; blocked here, loading a text is not taken for typing and
    // written back to an entry.
    const QSignalBlocker quiet(_notes);
    _notes->setPlainText(entry ? entry->notes : QString());
}

void AppointmentDentalChart::chartChanged(const QStringList& selected) {
    if (selected.isEmpty()) {
        // The chart's tooth tapped again: no active tooth, the entries stay.
        _active.reset();
    } else {
        // The tooth is made active and given an entry before the notes and the pane are drawn, as
        // both look that entry up.
        _active = selected.last();
        ensureEntry(*_active);
    }
    loadNotes();
    redraw();
}

// Changes the active tooth without touching the chart's own selection; on the chart the tooth is
// then seen by its orange fill.
void AppointmentDentalChart::selectTooth(const QString& toothId) {
    ensureEntry(toothId);
    _active = toothId;
    loadNotes();
    redraw();
}

// Only ends the editing: the entry with its procedure, notes and photos stays, and so does its
// chip.
void AppointmentDentalChart::closeTooth() {
    _active.reset();
    loadNotes();
    redraw();
}

void AppointmentDentalChart::removeActiveTooth() {
    if (!_active) return;
    const QString removed = *_active;
    // Its photos stay in the appointment's folder.
    _appointment.toothEntries.removeIf([&removed](const AppointmentToothEntry& e) { return e.toothId == removed; });
    // The active id must not point at the entry just removed. The first one left takes over: with
    // entries 11, 12 and 21 and 12 active, removing 12 makes 11 active. With none left the pane
    // falls back to its placeholder.
    if (_appointment.toothEntries.isEmpty())
        _active.reset();
    else
        _active = _appointment.toothEntries.first().toothId;
    loadNotes();
    redraw();
}

void AppointmentDentalChart::chooseTemplate(const QString& key) {
    AppointmentToothEntry* entry = activeEntry();
    // Pressing the template already chosen does nothing; it does not clear the procedure.
    if (!entry || entry->status == key) return;
    entry->status = key;
    // The status decides the fill on the chart, the chip's icon and the highlighted template, so
    // all three parts are redrawn. The notes are not reloaded, as the tooth is the same.
    redraw();
}

void AppointmentDentalChart::setShowPermanent(bool shown) {
    _showPermanent = shown;
    // The chips and the pane do not depend on which set of teeth is shown, so the chart alone is
    // refreshed.
    refreshChart();
}

void AppointmentDentalChart::setShowPrimary(bool shown) {
    _showPrimary = shown;
    refreshChart();
}

// Draws from _active and the entries as they are now, so change those first. Code that switches
// the tooth must also call loadNotes(), since the notes text is not loaded here.
void AppointmentDentalChart::redraw() {
    refreshChart();
    rebuildChips();
    rebuildPane();
}

// Builds the full set of parameters each time instead of changing single ones. The active tooth's
// colour is inserted after the loop so that it replaces the procedure colour of the same tooth.
void AppointmentDentalChart::refreshChart() {
    TeethSelectorParameters p;
    p.selectedColor = accentBlue().normal;
    p.unselectedColor = QColor::fromRgba(0xFF9E9E9E);
    for (const AppointmentToothEntry& entry : std::as_const(_appointment.toothEntries))
        p.fillColors.insert(entry.toothId, statusColor(entry.status));
    // The active tooth shows orange while it is not the chart's own selection.
    if (_active) p.fillColors.insert(*_active, accentOrange().normal);
    p.defaultStrokeColor = Qt::transparent;
    p.showPermanent = _showPermanent;
    p.showPrimary = _showPrimary;
    p.notation = &toothName;
    p.tooltipColor = Theme::colors().surface;
    p.tooltipTextStyle.color = Theme::colors().text;
    p.onChange = [this](const QStringList& selected) { chartChanged(selected); };
    _chart->setParameters(p);
}

void AppointmentDentalChart::rebuildChips() {
    // A chip may be the one being pressed: the old row goes later.
    if (QWidget* old = _chipsBox->findChild<QWidget*>(QStringLiteral("toothChips"), Qt::FindDirectChildrenOnly)) {
        // deleteLater() leaves the old row a child of the box until control is back in the event
        // loop. Without its name it is not found again if the chips are rebuilt before then, and
        // the lookup gets the current row.
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
    }
    // Cleared before the early return below, so chips() never hands out buttons that wait for
    // deletion, even when no entry is left.
    _chips.clear();
    auto* box = new QWidget(_chipsBox);
    box->setObjectName(QStringLiteral("toothChips"));
    _chipsBox->layout()->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    if (_appointment.toothEntries.isEmpty()) return;
    column->addWidget(heading(QStringLiteral("selectedTeeth")));
    auto* row = new QWidget(box);
    auto* flow = new FlowLayout(row, 6, 6);
    for (const AppointmentToothEntry& entry : std::as_const(_appointment.toothEntries)) {
        // An empty optional equals no id, so with no active tooth every chip is grey.
        const bool active = _active == entry.toothId;
        auto* chip = new QPushButton(row);
        chip->setObjectName(QStringLiteral("toothChip_") + entry.toothId);
        chip->setText(toothName(entry.toothId));
        chip->setIcon(Icons::icon(QStringLiteral("tooth"), active ? QColor(Qt::white) : statusColor(entry.status)));
        ButtonStyle style = active ? ButtonStyle{accentBlue().normal, Qt::white} : greyStyle(Theme::colors().text);
        applyButtonStyle(chip, style);
        // The handler keeps its own copy of the id, because the entry may have moved or gone by
        // the time the chip is pressed.
        const QString id = entry.toothId;
        connect(chip, &QPushButton::clicked, this, [this, id] { selectTooth(id); });
        flow->addWidget(chip);
        _chips << chip;
    }
    column->addWidget(row);
}

void AppointmentDentalChart::rebuildPane() {
    // The notes box outlives the pane it stands in; a button of the old
    // pane may be the one being pressed, so that pane goes later.
    _notes->hide();
    // Must come before the old pane is given up: a child is deleted with its parent, and the notes
    // box would go with the card it stands in.
    _notes->setParent(this);
    // There is no old pane on the first call, the one from the constructor.
    if (_pane) {
        _pane->hide();
        _pane->deleteLater();
    }
    // These point into the old pane. They stay null or empty when no tooth is active, so users of
    // the accessors, and showMediaNotice(), have to allow for null.
    _templates.clear();
    _thumbnails.clear();
    _paneTitle = nullptr;
    _close = _remove = nullptr;
    _followUp = nullptr;
    _device = _camera = _link = nullptr;
    _mediaNotice = nullptr;

    _pane = new QWidget(_paneSlot);
    _pane->setObjectName(QStringLiteral("toothDetailsPane"));
    _paneSlot->layout()->addWidget(_pane);
    auto* column = new QVBoxLayout(_pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);

    const AppointmentToothEntry* entry = activeEntry();
    // Without an active entry the pane holds a placeholder card only, and the notes box stays
    // hidden under the tab until a tooth is chosen.
    if (!entry) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("noTeethSelectedCard"));
        card->setFrameShape(QFrame::StyledPanel);
        auto* line = new QHBoxLayout(card);
        auto* icon = new QLabel(card);
        icon->setPixmap(Icons::pixmap(QStringLiteral("tooth"), 24, Theme::colors().icon, devicePixelRatioF()));
        line->addWidget(icon);
        line->addWidget(new QLabel(txt(QStringLiteral("noTeethSelected")), card), 1);
        auto* field = new QVBoxLayout;
        column->addLayout(field);
        appointment_form::addField(field, QStringLiteral("selectedTeeth"), card);
        column->addStretch(1);
        return;
    }

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("toothDetailsCard"));
    card->setFrameShape(QFrame::StyledPanel);
    column->addWidget(card);
    column->addStretch(1);
    auto* inner = new QVBoxLayout(card);
    inner->setSpacing(kGap);

    auto* header = new QHBoxLayout;
    _paneTitle = new QLabel(toothName(entry->toothId), card);
    _paneTitle->setObjectName(QStringLiteral("toothDetailsTitle"));
    QFont titleFont = _paneTitle->font();
    titleFont.setBold(true);
    // A 10 point font becomes 11.5 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    _paneTitle->setFont(titleFont);
    _paneTitle->setWordWrap(true);
    header->addWidget(_paneTitle, 1);
    _close = iconButton(QStringLiteral("dismiss"), QStringLiteral("close"), QStringLiteral("closeToothButton"));
    connect(_close, &QToolButton::clicked, this, &AppointmentDentalChart::closeTooth);
    header->addWidget(_close);
    _remove = iconButton(QStringLiteral("delete"), QStringLiteral("removeTooth"), QStringLiteral("removeToothButton"));
    connect(_remove, &QToolButton::clicked, this, &AppointmentDentalChart::removeActiveTooth);
    header->addWidget(_remove);
    inner->addLayout(header);

    inner->addWidget(heading(QStringLiteral("procedureTemplates")));
    auto* templates = new QWidget(card);
    auto* flow = new FlowLayout(templates, 6, 6);
    for (const ProcedureTemplate& t : procedureTemplates()) {
        // Highlighted only for the status as stored, case included.
        const bool chosen = entry->status == t.key;
        const QColor readable = Theme::readableText(t.color);
        auto* button = new QPushButton(Icons::icon(t.icon, chosen ? QColor(Qt::white) : readable), txt(t.key), templates);
        button->setObjectName(QStringLiteral("procedure_") + t.key);
        button->setProperty("highlighted", chosen);
        // The chosen template has its own colour as background with white on it; the others are
        // grey with a readable form of that colour for text and icon.
        applyButtonStyle(button, chosen ? ButtonStyle{t.color, Qt::white} : greyStyle(readable));
        const QString key = t.key;
        connect(button, &QPushButton::clicked, this, [this, key] { chooseTemplate(key); });
        flow->addWidget(button);
        _templates << button;
    }
    inner->addWidget(templates);

    _followUp = new QCheckBox(txt(QStringLiteral("followUpNeeded")), card);
    _followUp->setObjectName(QStringLiteral("followUpNeeded"));
    _followUp->setChecked(entry->followUpNeeded);
    // Connected after the box got its state, so building the pane writes nothing back. Nothing is
    // redrawn on a change, since neither the chart nor the chips show the follow-up.
    connect(_followUp, &QCheckBox::toggled, this, [this](bool on) {
        if (AppointmentToothEntry* e = activeEntry()) e->followUpNeeded = on;
    });
    inner->addWidget(_followUp);
    _notes->setParent(card);
    inner->addWidget(_notes);
    // Needed because the explicit hide() at the start of the rebuild still holds: being put into a
    // new card and layout does not undo it.
    _notes->show();

    inner->addWidget(heading(QStringLiteral("toothMedia")));
    inner->addWidget(buildMediaSection(*entry));
}

// Built with the pane for the entry as it is now; a change of its media is shown by building the
// section again, not by updating the tiles.
QWidget* AppointmentDentalChart::buildMediaSection(const AppointmentToothEntry& entry) {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("toothMediaSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    if (entry.mediaPaths.isEmpty()) {
        auto* none = new QLabel(txt(QStringLiteral("noMediaAttached")));
        none->setObjectName(QStringLiteral("noMediaAttached"));
        auto* field = new QVBoxLayout;
        column->addLayout(field);
        appointment_form::addField(field, QStringLiteral("toothMedia"), none);
    } else {
        auto* tiles = new QWidget(section);
        auto* flow = new FlowLayout(tiles, 6, 6);
        for (const QString& name : entry.mediaPaths) {
            // The tile's callback holds a copy of the name. Removing rebuilds the pane while that
            // callback is still running, which works because the old pane, tile included, is
            // deleted later.
            auto* tile = new ToothMediaThumbnail(_appointment.id, name, [this, name] { removeMedia(name); }, tiles);
            flow->addWidget(tile);
            _thumbnails << tile;
        }
        column->addWidget(tiles);
    }
    auto* buttons = new QWidget(section);
    auto* row = new FlowLayout(buttons, 6, 6);
    // One key serves as text, tooltip and object name: attachFromDevice gives a button named
    // attachFromDeviceButton.
    auto button = [buttons, row](const QString& icon, const QString& key) {
        auto* b = new QPushButton(Icons::icon(icon), txt(key), buttons);
        b->setObjectName(key + QStringLiteral("Button"));
        b->setToolTip(txt(key));
        row->addWidget(b);
        return b;
    };
    _device = button(QStringLiteral("upload"), QStringLiteral("attachFromDevice"));
    connect(_device, &QPushButton::clicked, this, &AppointmentDentalChart::addMediaFromDevice);
    // Shown everywhere; without a camera the picker takes nothing.
    _camera = button(QStringLiteral("camera"), QStringLiteral("attachFromCamera"));
    connect(_camera, &QPushButton::clicked, this, &AppointmentDentalChart::addMediaFromCamera);
    _link = button(QStringLiteral("link"), QStringLiteral("attachFromAppointment"));
    connect(_link, &QPushButton::clicked, this, &AppointmentDentalChart::linkExistingMedia);
    column->addWidget(buttons);
    // Why a media button did nothing, right under the buttons.
    _mediaNotice = new InfoBar(section);
    _mediaNotice->setObjectName(QStringLiteral("toothMediaNotice"));
    _mediaNotice->setSeverity(InfoBar::Severity::warning);
    _mediaNotice->setClosable(true);
    connect(_mediaNotice, &InfoBar::closeRequested, _mediaNotice, &QWidget::hide);
    // Starts hidden in every new pane, so a notice lasts until the next rebuild at the latest.
    _mediaNotice->hide();
    column->addWidget(_mediaNotice);
    return section;
}

void AppointmentDentalChart::showMediaNotice(const QString& text) {
    // The bar exists only while a tooth is active, and the notifier may be an empty function, so
    // each is tested on its own.
    if (_mediaNotice) {
        _mediaNotice->setMessage(text);
        _mediaNotice->show();
    }
    if (_notify) _notify(text);
}

// The entry active at the press, or none (saying so) when it has no room
// left.
const AppointmentToothEntry* AppointmentDentalChart::entryWithRoom() {
    const AppointmentToothEntry* entry = activeEntry();
    // Null has two causes, no active tooth and a full one, but only the full one is announced.
    // Callers simply stop on null.
    if (entry && tooth_media::remainingSlots(*entry) == 0) {
        showMediaNotice(txt(QStringLiteral("mediaLimitReached")));
        return nullptr;
    }
    return entry;
}

// Works in two steps: store at most `most` files for the appointment, then attach the resulting
// names to the tooth. The id is copied into the handler, so pressing another chip meanwhile does
// not redirect the photos. If the entry is gone or attach() reports no change, nothing is redrawn.
// A failure in picking or storing ends in the empty handler, without a notice.
void AppointmentDentalChart::attachWhenStored(const Pending<QStringList>& picked, int most, const QString& toothId) {
    // Looked up again when the files are in: the tooth of the press, if it
    // still has an entry, whichever tooth is active by then.
    const QString appointmentId = _appointment.id;
    picked
        .then(this,
              [appointmentId, most](const QStringList& files) {
                  return tooth_media::storeFiles(appointmentId, files.mid(0, most));
              })
        .then(this,
              [this, toothId](const QStringList& names) {
                  AppointmentToothEntry* target = tooth_media::entryFor(_appointment, toothId);
                  if (target && tooth_media::attach(*target, names)) redraw();
              })
        .catchError([](std::exception_ptr) {});
}

void AppointmentDentalChart::addMediaFromDevice() {
    const AppointmentToothEntry* entry = entryWithRoom();
    if (!entry) return;
    // The free places limit the picker and also cut its answer: with 2 left and 5 files returned,
    // files.mid(0, 2) stores the first two.
    const int remaining = tooth_media::remainingSlots(*entry);
    attachWhenStored(imagePicker().pickImages(this, remaining), remaining, entry->toothId);
}

void AppointmentDentalChart::addMediaFromCamera() {
    const AppointmentToothEntry* entry = entryWithRoom();
    if (!entry) return;
    // One photo at most, for which entryWithRoom() has just made sure there is a place.
    attachWhenStored(imagePicker().takeCameraPhoto(this), 1, entry->toothId);
}

void AppointmentDentalChart::linkExistingMedia() {
    // Uses activeEntry() and not entryWithRoom(), so a full tooth opens the dialog too; the dialog
    // is told how many media the tooth already has.
    const AppointmentToothEntry* entry = activeEntry();
    if (!entry) return;
    const QStringList candidates = tooth_media::linkCandidates(_appointment, *entry);
    if (candidates.isEmpty()) {
        showMediaNotice(txt(QStringLiteral("noAppointmentMedia")));
        return;
    }
    // Copied now, because the entry pointer may no longer hold when the dialog is answered; the
    // handler looks the tooth up again by this id.
    const QString toothId = entry->toothId;
    auto* dialog = new ToothMediaLinkDialog(candidates, int(entry->mediaPaths.size()), window());
    // The dialog deletes itself on closing, and _linkDialog, a QPointer, then turns null by
    // itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    _linkDialog = dialog;
    dialog->result()
        .then(this,
              [this, toothId](const QStringList& chosen) {
                  AppointmentToothEntry* target = tooth_media::entryFor(_appointment, toothId);
                  if (target && tooth_media::link(*target, chosen)) redraw();
              })
        .catchError([](std::exception_ptr) {});
    dialog->open();
}

void AppointmentDentalChart::removeMedia(const QString& name) {
    AppointmentToothEntry* entry = activeEntry();
    if (!entry) return;
    tooth_media::remove(*entry, name);
    // Only the pane shows media, so the chart and the chips are left alone, and the notes keep
    // their text.
    rebuildPane();
}

void AppointmentDentalChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// Can run at any time once the constructor has made the split, the chart and the slot. At 900
// pixels the parts stand side by side, at 899 one under the other.
void AppointmentDentalChart::arrange() {
    _sideBySide = width() >= kSideBySideWidth;
    _split->setDirection(_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (_sideBySide)
        _paneSlot->setFixedWidth(kPaneWidth);
    else {
        // setFixedWidth() sets both the minimum and the maximum, so both are released here;
        // otherwise the pane would keep 400 pixels when under the chart.
        _paneSlot->setMinimumWidth(0);
        _paneSlot->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Side by side, a width of 1000 with a spacing of 12 leaves 1000 - 400 - 12 = 588 for the
    // chart, which becomes its side. A width of 1100 leaves 688, cut to 600. The lower bound of 1
    // keeps the size positive when the tab has no width yet.
    const int available = _sideBySide ? width() - kPaneWidth - _split->spacing() : width();
    const int side = std::max(1, std::min(available, kMaxChartSide));
    // Only the height is fixed: a fixed width would keep the tab from
    // ever becoming narrower again.
    _chart->setMinimumWidth(1);
    _chart->setMaximumWidth(side);
    _chart->setFixedHeight(side);
}

}  // namespace kalvo
