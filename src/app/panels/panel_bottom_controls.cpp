/*
 * Shows either a progress bar or a row of action buttons, and reports clicks as signals without
 * acting on them. The constructor creates all the widgets once; refresh then sets visibility,
 * labels and colours from the state it is given. Since the buttons start without text, refresh has
 * to run before the row is of use, and again after each change of state or language.
 */
#include "app/panels/panel_bottom_controls.h"

#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/icons.h"
#include "common_widgets/theme.h"
#include "services/localization/localization.h"
#include "utils/colors.h"

namespace kalvo {

namespace {
constexpr qreal kTextSize = 13;
}

PanelBottomControls::PanelBottomControls(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("panelBottomControls"));
    setMinimumSize(350, 50);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 9, 8, 8);

    _progress = new QProgressBar(this);
    _progress->setObjectName(QStringLiteral("panelProgressBar"));
    // An equal minimum and maximum makes Qt show a busy indicator without a percentage, as the
    // length of the work is not known.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(4);
    column->addWidget(_progress, 0, Qt::AlignVCenter);

    _buttons = new QWidget(this);
    auto* flow = new FlowLayout(_buttons, 12, 8);
    flow->setLineAlignment(Qt::AlignHCenter);
    // Where a language's labels need two lines, Close does not stand alone.
    flow->setBalancedLines(true);
    column->addWidget(_buttons);

    // makeButton appends to the flow layout, so the order of these calls is the order of the
    // buttons on screen.
    _delete = makeButton("panelDelete", QStringLiteral("delete"));
    _restore = makeButton("panelRestore", QStringLiteral("restore"));
    _archive = makeButton("panelArchive", QStringLiteral("archive"));
    _save = makeButton("panelSave", QStringLiteral("save"));
    _cancel = makeButton("panelCancel", QStringLiteral("dismiss"));
    // Signals are connected to signals, so the owner of the bar decides what a click does.
    connect(_delete, &QPushButton::clicked, this, &PanelBottomControls::deleteRequested);
    connect(_restore, &QPushButton::clicked, this, &PanelBottomControls::restoreRequested);
    connect(_archive, &QPushButton::clicked, this, &PanelBottomControls::archiveRequested);
    connect(_save, &QPushButton::clicked, this, &PanelBottomControls::saveRequested);
    connect(_cancel, &QPushButton::clicked, this, &PanelBottomControls::closeRequested);
}

// Needs the layout already set on _buttons. The label stays empty here because it depends on the
// state and language that refresh reads.
QPushButton* PanelBottomControls::makeButton(const char* name, const QString& icon) {
    auto* b = new QPushButton(Icons::icon(icon, Qt::white), QString(), _buttons);
    b->setObjectName(QLatin1String(name));
    b->setCursor(Qt::PointingHandCursor);
    _buttons->layout()->addWidget(b);
    return b;
}

void PanelBottomControls::refresh(const State& s) {
    // Exactly one of the two is shown, so no button can be clicked while the panel is busy.
    _progress->setVisible(s.busy);
    _buttons->setVisible(!s.busy);
    const ButtonStyle base = greyButtonStyle().withFontSize(kTextSize);

    // A new record is left with save and cancel only, since there is nothing stored to delete,
    // archive or restore.
    _delete->setVisible(!s.isNew);
    _delete->setText(txt(QStringLiteral("delete")));
    applyButtonStyle(_delete, base.withBackground(accentRed().normal));

    const QString item = txt(s.storeSingularName);
    // For a stored record exactly one of restore and archive is shown, depending on the archived
    // flag; for a new one both conditions are false.
    _restore->setVisible(!s.isNew && s.archived);
    _restore->setText(txt(QStringLiteral("restore")) + QLatin1Char(' ') + item);
    applyButtonStyle(_restore, base.withBackground(accentTeal().normal));

    _archive->setVisible(!s.isNew && !s.archived);
    _archive->setText(txt(QStringLiteral("archive")) + QLatin1Char(' ') + item);
    applyButtonStyle(_archive, base);

    _save->setText(txt(QStringLiteral("save")));
    ButtonStyle save = base.withBackground(accentBlue().normal);
    // Only the look changes: the button is not disabled here, so a click still emits saveRequested
    // with nothing modified.
    if (!s.modified) {
        // Nothing to save: a faint grey. On a dark surface the white label
        // would still read as a live button, so it fades as well.
        QColor faded = greyButtonStyle().background;
        // An alpha of 0.25 lets a quarter of the grey through over what lies behind.
        faded.setAlphaF(0.25f);
        save.background = faded;
        if (Theme::isDark()) save.foreground.setAlphaF(0.35f);
    }
    // The icon is made again in the label's colour, because the white one from makeButton would
    // stay bright beside a faded label.
    _save->setIcon(Icons::icon(QStringLiteral("save"), save.foreground));
    applyButtonStyle(_save, save);

    // With changes pending the button says cancel and turns orange; otherwise it says close in
    // grey. Both send the same closeRequested.
    _cancel->setText(txt(s.modified ? QStringLiteral("cancel") : QStringLiteral("close")));
    applyButtonStyle(_cancel, base.withBackground(s.modified ? accentOrange().normal : greyButtonStyle().background));
    // Labels and visibility have changed, so the layout must drop its cached sizes and break the
    // lines anew.
    _buttons->layout()->invalidate();
}

void PanelBottomControls::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(Theme::colors().border, 1));
    // A pen 1 wide is centred on its line, so y = 0.5 covers 0 to 1, exactly the top row of pixels
    // at normal scale. At y = 0 half of it would fall outside the widget.
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

}  // namespace kalvo
