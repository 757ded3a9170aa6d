/*
 * Keeps a column of controls in step with the block selected in the editing state. A refresh
 * compares the selection with what the controls were made for and either rebuilds the column or
 * just writes the block's values into it. Edits run the other way: a control's signal changes the
 * editing state first and then tells the editor through a signal of the panel. Values written by
 * the panel itself are kept out of that path by blocking the controls' signals. The control
 * pointers are null while the hint is shown, and the code relies on that.
 */
#include "features/prescriptions/prescription_block_panel.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common_widgets/button_styles.h"
#include "common_widgets/icons.h"
#include "common_widgets/inputs/wheel_guard.h"
#include "common_widgets/theme.h"
#include "common_widgets/toggle_switch.h"
#include "features/prescriptions/prescription_layout_editing.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

using Editing = PrescriptionLayoutEditing;

// Points of font size between two neighbouring slider positions.
constexpr double kSliderStep = 2.0;
constexpr int kTextLines = 3;

// A millimetre box that takes any number typed into it: the editing limits
// it to the sheet, so 300 typed across stores 148, where a plain spin box
// would refuse the last keystroke and keep 30.
class MillimetreBox : public QDoubleSpinBox {
public:
    explicit MillimetreBox(double maximum) {
        setRange(0, maximum);
        setDecimals(1);
        setSingleStep(1);
    }

    // Range is not checked here: any number is acceptable and the spin box limits the value when
    // it is set. Empty text, a lone minus and a lone decimal sign count as unfinished, so the user
    // can clear the box and start again without the old value coming back at once.
    QValidator::State validate(QString& input, int&) const override {
        const QString text = input.trimmed();
        if (text.isEmpty() || text == QLatin1String("-") || text == locale().decimalPoint())
            return QValidator::Intermediate;
        bool ok = false;
        locale().toDouble(text, &ok);
        return ok ? QValidator::Acceptable : QValidator::Invalid;
    }
    // Reads with the same locale and trimming as validate, so what is accepted there converts
    // here: "12,5" is 12.5 where the comma is the decimal sign.
    double valueFromText(const QString& text) const override { return locale().toDouble(text.trimmed()); }
};

double fontSizeOf(const PrescriptionBlock& block) { return block.number("fontSize").value_or(12); }

// Sizes beyond the limits sit at the slider's ends. A size between two steps goes to the nearest,
// halves upwards: 3 points above the minimum gives 1.5, so position 2.
int sliderPosition(double fontSize) {
    const double limited = std::clamp(fontSize, Editing::kMinFontSize, Editing::kMaxFontSize);
    return int(std::lround((limited - Editing::kMinFontSize) / kSliderStep));
}

QString sizeLine(double fontSize) {
    return txt(QStringLiteral("fontSize")) + QStringLiteral(": ") + QString::number(std::lround(fontSize)) +
           QStringLiteral("pt");
}

QString labelOf(const PrescriptionBlock& block) {
    const QString key = prescription_layout::labelKey(block.type());
    return key.isEmpty() ? block.type() : txt(key);
}

}  // namespace

PrescriptionBlockPanel::PrescriptionBlockPanel(PrescriptionLayoutEditing& editing, QWidget* parent)
    : QFrame(parent), _editing(editing) {
    setObjectName(QStringLiteral("prescriptionBlockPanel"));
    // Without this the tinted Window colour set below would not be painted, as a child widget
    // otherwise shows its parent's background.
    setAutoFillBackground(true);
    QPalette tinted = palette();
    QColor tint = Theme::colors().accent;
    tint.setAlphaF(0.06f);
    tinted.setColor(QPalette::Window, tint);
    setPalette(tinted);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(12, 12, 12, 12);
    _column->setSpacing(8);
    refresh();
}

void PrescriptionBlockPanel::refresh() {
    const PrescriptionBlock* block = _editing.selectedBlock();
    const std::optional<int> target = block ? _editing.selection() : std::nullopt;
    const bool textBlock = block && block->type() == QLatin1String("customText");
    // _built matters for the first call: with nothing selected, the other two tests already match
    // an empty panel and the hint would not be built. The text box test catches an index that now
    // holds a block needing other controls.
    if (_built && target == _builtFor && bool(_text) == textBlock) {
        showValues();
        return;
    }
    clear();
    _builtFor = target;
    build();
    _built = true;
}

// Empties the column and drops the control pointers. Old widgets are hidden at once because they
// live until the event loop deletes them and would show among the new ones.
void PrescriptionBlockPanel::clear() {
    while (QLayoutItem* item = _column->takeAt(0)) {
        // Later: the control whose signal led here may still be running.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // showValues and refresh read these pointers to learn which controls exist, so they must not
    // outlive the widgets.
    _enabled = nullptr;
    _sizeLabel = nullptr;
    _slider = nullptr;
    _x = _y = nullptr;
    _text = nullptr;
    _delete = nullptr;
}

// Expects an empty column and null control pointers, as clear leaves them. Without a selection it
// adds the hint between two stretches, which centre it vertically, and leaves the pointers null.
void PrescriptionBlockPanel::build() {
    const PrescriptionBlock* block = _editing.selectedBlock();
    if (!block) {
        auto* hint = new QLabel(txt(QStringLiteral("selectBlockToEdit")));
        hint->setObjectName(QStringLiteral("selectBlockToEdit"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        QPalette grey = hint->palette();
        grey.setColor(QPalette::WindowText, Theme::colors().mutedText);
        hint->setPalette(grey);
        _column->addStretch(1);
        _column->addWidget(hint);
        _column->addStretch(1);
        return;
    }

    auto* title = new QLabel(labelOf(*block));
    title->setObjectName(QStringLiteral("prescriptionBlockTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    _column->addWidget(title);

    _enabled = new ToggleSwitch(txt(QStringLiteral("enabled")));
    _enabled->setObjectName(QStringLiteral("prescriptionBlockEnabled"));
    connect(_enabled, &ToggleSwitch::toggled, this, [this](bool on) {
        _editing.setEnabled(on);
        emit blockChanged();
    });
    _column->addWidget(_enabled);

    _sizeLabel = new QLabel;
    _sizeLabel->setObjectName(QStringLiteral("prescriptionFontSizeLabel"));
    _column->addWidget(_sizeLabel);
    _slider = new QSlider(Qt::Horizontal);
    _slider->setObjectName(QStringLiteral("prescriptionFontSizeSlider"));
    _slider->setRange(0, sliderPosition(Editing::kMaxFontSize));
    _slider->setPageStep(1);
    _slider->setTickPosition(QSlider::TicksBelow);
    _slider->setTickInterval(1);
    // Position 0 is the smallest size and position 3 is 6 points above it. While the handle is
    // dragged the size is set at each step, but the commit waits for the release.
    connect(_slider, &QSlider::valueChanged, this, [this](int position) {
        const double size = Editing::kMinFontSize + position * kSliderStep;
        _editing.setFontSize(size);
        _sizeLabel->setText(sizeLine(size));
        _slider->setToolTip(QString::number(std::lround(size)));
        // A step by keyboard has no release to wait for.
        if (!_slider->isSliderDown()) _editing.commitFontSize();
        emit blockChanged();
    });
    connect(_slider, &QSlider::sliderReleased, this, [this] { _editing.commitFontSize(); });
    _column->addWidget(_slider);

    _column->addWidget(new QLabel(txt(QStringLiteral("position"))));
    auto* boxes = new QWidget;
    auto* row = new QHBoxLayout(boxes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Puts a caption above its box and gives both cells an equal share of the width. The widgets
    // start without a parent and get one when the cell joins the row.
    auto addBox = [row](const QString& label, QDoubleSpinBox* box, const QString& key) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(new QLabel(label));
        box->setObjectName(key);
        guardWheel(box);
        cell->addWidget(box);
        row->addLayout(cell, 1);
    };
    _x = new MillimetreBox(Editing::kSheetWidthMm);
    _y = new MillimetreBox(Editing::kSheetHeightMm);
    addBox(QStringLiteral("X (mm)"), _x, QStringLiteral("prescriptionBlockX"));
    addBox(QStringLiteral("Y (mm)"), _y, QStringLiteral("prescriptionBlockY"));
    // Runs while the user types, not just at the end: 45 typed into an emptied box sets 4 and then
    // 45.
    connect(_x, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        _editing.setX(mm);
        emit blockChanged();
    });
    connect(_y, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        _editing.setY(mm);
        emit blockChanged();
    });
    _column->addWidget(boxes);

    if (block->type() == QLatin1String("customText")) {
        _column->addWidget(new QLabel(txt(QStringLiteral("customTextContent"))));
        _text = new QPlainTextEdit;
        _text->setObjectName(QStringLiteral("prescriptionBlockText"));
        _text->setPlaceholderText(txt(QStringLiteral("enterCustomText")));
        // Filled before textChanged is connected, so showing the stored text does not count as an
        // edit.
        _text->setPlainText(block->text());
        const QFontMetrics metrics(_text->font());
        // With a line spacing of 16 and a document margin of 4 this gives 48 + 8 + 4 = 60 pixels.
        _text->setFixedHeight(metrics.lineSpacing() * kTextLines + 2 * int(_text->document()->documentMargin()) + 4);
        connect(_text, &QPlainTextEdit::textChanged, this, [this] {
            _editing.setText(_text->toPlainText());
            emit blockChanged();
        });
        _column->addWidget(_text);
        _delete = new QPushButton(Icons::icon(QStringLiteral("delete"), Qt::white), txt(QStringLiteral("deleteBlock")));
        _delete->setObjectName(QStringLiteral("prescriptionDeleteBlock"));
        applyButtonStyle(_delete, dangerButtonStyle());
        connect(_delete, &QPushButton::clicked, this, [this] {
            _editing.deleteSelected();
            emit blockDeleted();
        });
        _column->addWidget(_delete, 0, Qt::AlignLeft);
    }
    _column->addStretch(1);
    showValues();
}

// Copies the block's values into the existing controls; does nothing while the hint is shown. The
// custom text is left alone, since setting it again would move the caret.
void PrescriptionBlockPanel::showValues() {
    const PrescriptionBlock* block = _editing.selectedBlock();
    if (!block || !_enabled) return;
    // Without the blockers these values would come back as edits and store the controls' rounding:
    // a size 3 points above the minimum would become 4 above it.
    const QSignalBlocker a(_enabled), b(_slider), c(_x), d(_y);
    _enabled->setChecked(block->switchedOn());
    const double size = fontSizeOf(*block);
    _sizeLabel->setText(sizeLine(size));
    _slider->setValue(sliderPosition(size));
    _slider->setToolTip(QString::number(std::lround(size)));
    // A box with the focus is skipped because setValue rewrites its text: a typed "5" would turn
    // into "5.0" under the caret.
    if (!_x->hasFocus()) _x->setValue(block->number("x").value_or(0));
    if (!_y->hasFocus()) _y->setValue(block->number("y").value_or(0));
}

}  // namespace kalvo
