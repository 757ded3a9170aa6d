/*
 * Builds the card and keeps its parts in step over one PrescriptionLayoutEditing, which the canvas
 * and the block panel both receive by reference. Edits made with the buttons go into that object
 * first; showChange() then redraws the sheet, refreshes the panel and decides whether the Remove
 * button shows. Edits made on the sheet or in the panel travel between the two by signals. A new
 * or removed background takes one step more, as the canvas has to reload the image before the
 * common refresh.
 */
#include "features/prescriptions/visual_prescription_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/icons.h"
#include "common_widgets/inputs/image_picker.h"
#include "common_widgets/theme.h"
#include "core/settings/local_settings.h"
#include "features/prescriptions/prescription_block_panel.h"
#include "features/prescriptions/prescription_canvas.h"
#include "features/prescriptions/prescription_layout_editing.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

constexpr int kPanelGap = 16;
// Red 0, green 120, blue 212. QColor ignores the leading FF of such a number and makes the colour
// opaque in any case.
const QColor kBlue(0xFF0078D4);

// The button is made without a parent and gets one from the layout it is added to. `textKey` is
// looked up in the localization, while `key` becomes the object name and so does not change with
// the language.
QPushButton* button(const QString& icon, const QString& textKey, const ButtonStyle& style, const QString& key) {
    auto* b = new QPushButton(Icons::icon(icon, style.foreground), txt(textKey));
    b->setObjectName(key);
    applyButtonStyle(b, style);
    return b;
}

}  // namespace

VisualPrescriptionEditor::VisualPrescriptionEditor(QWidget* parent) : VisualPrescriptionEditor(localSettings(), parent) {}

// The editing object is made before the body runs, since the background section reads it and the
// canvas and the panel are constructed over it.
VisualPrescriptionEditor::VisualPrescriptionEditor(LocalSettings& settings, QWidget* parent)
    : QFrame(parent), _editing(std::make_unique<PrescriptionLayoutEditing>(settings)) {
    setObjectName(QStringLiteral("visualPrescriptionEditor"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 0, 10, 10);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("visualPrescriptionEditorCard"));
    card->setFrameShape(QFrame::StyledPanel);
    // A frame does not fill its own background by default; without this the surface colour set
    // below would not be painted.
    card->setAutoFillBackground(true);
    QPalette surface = card->palette();
    surface.setColor(QPalette::Window, Theme::colors().surface);
    card->setPalette(surface);
    outer->addWidget(card);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(buildHeading());
    // Runs before _canvas and _panel exist. That works because the button handlers read these
    // members when clicked, not when connected.
    column->addWidget(buildBackgroundSection());

    auto* sheetRow = new QHBoxLayout;
    sheetRow->setSpacing(kPanelGap);
    _canvas = new PrescriptionCanvas(*_editing);
    _panel = new PrescriptionBlockPanel(*_editing);
    // The sheet keeps its own width at the top of the row; the stretch of 1 gives the panel the
    // rest.
    sheetRow->addWidget(_canvas, 0, Qt::AlignTop);
    sheetRow->addWidget(_panel, 1);
    column->addLayout(sheetRow);
    column->addWidget(buildActions());

    // A selection or a move on the sheet changes what the panel has to show, while a panel edit
    // needs only a repaint of the sheet. A deletion changes the list of blocks, so it goes through
    // the full refresh.
    connect(_canvas, &PrescriptionCanvas::blockSelected, _panel, &PrescriptionBlockPanel::refresh);
    connect(_canvas, &PrescriptionCanvas::blockMoved, _panel, &PrescriptionBlockPanel::refresh);
    // QWidget has several update() overloads; qOverload<>() picks the one without arguments.
    connect(_panel, &PrescriptionBlockPanel::blockChanged, _canvas, qOverload<>(&QWidget::update));
    connect(_panel, &PrescriptionBlockPanel::blockDeleted, this, &VisualPrescriptionEditor::showChange);
}

// Defined here because the header only declares PrescriptionLayoutEditing, and the unique_ptr
// needs the complete type to delete it.
VisualPrescriptionEditor::~VisualPrescriptionEditor() = default;

QWidget* VisualPrescriptionEditor::buildHeading() {
    auto* heading = new QWidget;
    auto* column = new QVBoxLayout(heading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::icon(char16_t(0xE70F)).pixmap(20, 20));
    titleRow->addWidget(icon);
    auto* title = new QLabel(txt(QStringLiteral("visualPrescriptionEditor")));
    title->setObjectName(QStringLiteral("visualPrescriptionEditorTitle"));
    QFont titleFont = title->font();
    // Scales the inherited size instead of fixing one: 10 points become 13.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    auto* description = new QLabel(txt(QStringLiteral("visualPrescriptionEditor_desc")));
    description->setWordWrap(true);
    QPalette muted = description->palette();
    muted.setColor(QPalette::WindowText, Theme::colors().mutedText);
    description->setPalette(muted);
    column->addWidget(description);
    return heading;
}

QWidget* VisualPrescriptionEditor::buildBackgroundSection() {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* title = new QLabel(txt(QStringLiteral("backgroundImage")));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    _upload = button(QStringLiteral("upload"), QStringLiteral("uploadBackground"), accentButtonStyle(),
                     QStringLiteral("uploadBackground"));
    _remove = button(QStringLiteral("delete"), QStringLiteral("removeBackground"), greyButtonStyle(),
                     QStringLiteral("removeBackground"));
    _remove->setVisible(!_editing->background().isEmpty());
    connect(_upload, &QPushButton::clicked, this, &VisualPrescriptionEditor::pickBackground);
    // The order matters: the canvas reloads only after the background has been removed from the
    // editing object, and showChange() then asks background() again to decide whether this button
    // stays.
    connect(_remove, &QPushButton::clicked, this, [this] {
        _editing->removeBackground();
        _canvas->reloadBackground();
        showChange();
    });
    row->addWidget(_upload);
    row->addWidget(_remove);
    row->addStretch(1);
    column->addLayout(row);
    return section;
}

QWidget* VisualPrescriptionEditor::buildActions() {
    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _reset = button(QStringLiteral("restore"), QStringLiteral("resetToDefault"), accentButtonStyle(),
                    QStringLiteral("resetToDefault"));
    _addText = button(QStringLiteral("add"), QStringLiteral("addCustomText"), accentButtonStyle().withBackground(kBlue),
                      QStringLiteral("addCustomText"));
    connect(_reset, &QPushButton::clicked, this, [this] {
        _editing->resetToDefault();
        showChange();
    });
    connect(_addText, &QPushButton::clicked, this, [this] {
        _editing->addCustomText();
        showChange();
    });
    row->addWidget(_reset);
    row->addWidget(_addText);
    row->addStretch(1);
    return actions;
}

// Returns at once; the rest runs when the picker delivers its result. An empty list leaves the
// background as it was. At most one image is asked for, so only the first path is used.
void VisualPrescriptionEditor::pickBackground() {
    imagePicker().pickImages(this, 1).then(this, [this](const QStringList& chosen) {
        if (chosen.isEmpty()) return;
        _editing->setBackground(chosen.first());
        _canvas->reloadBackground();
        showChange();
    });
}

// Call it after _editing has changed, since the panel and the Remove button are brought up to date
// from its state. update() only schedules the repaint, so repeated calls within one handler are
// merged into one.
void VisualPrescriptionEditor::showChange() {
    _canvas->update();
    _panel->refresh();
    _remove->setVisible(!_editing->background().isEmpty());
}

}  // namespace kalvo
