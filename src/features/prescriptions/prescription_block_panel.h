// The configuration panel beside the prescription sheet: the selected
// block's label, its Enabled switch, font size slider, X and Y boxes and,
// for a custom text block, its text and Delete Block; without a selection a
// grey hint. It edits through the editing state and tells the editor when
// the sheet must be drawn again.
#pragma once

#include <QFrame>
#include <optional>

class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace kalvo {

class PrescriptionLayoutEditing;
class ToggleSwitch;

class PrescriptionBlockPanel : public QFrame {
    Q_OBJECT
public:
    explicit PrescriptionBlockPanel(PrescriptionLayoutEditing& editing, QWidget* parent = nullptr);

    // Builds the panel for the current selection anew (another block, or
    // none); for the same block only its values are shown again, so a box
    // being typed in keeps its caret.
    void refresh();

    ToggleSwitch* enabledSwitch() const { return _enabled; }
    QSlider* fontSizeSlider() const { return _slider; }
    QLabel* fontSizeLabel() const { return _sizeLabel; }
    QDoubleSpinBox* xBox() const { return _x; }
    QDoubleSpinBox* yBox() const { return _y; }
    QPlainTextEdit* textBox() const { return _text; }
    QPushButton* deleteButton() const { return _delete; }

signals:
    // A value of a block changed: the sheet shows it.
    void blockChanged();
    // The selected block was deleted.
    void blockDeleted();

private:
    void build();
    void showValues();
    void clear();

    PrescriptionLayoutEditing& _editing;
    QVBoxLayout* _column;
    // The block the controls were built for; none for the hint.
    std::optional<int> _builtFor;
    bool _built = false;
    ToggleSwitch* _enabled = nullptr;
    QLabel* _sizeLabel = nullptr;
    QSlider* _slider = nullptr;
    QDoubleSpinBox* _x = nullptr;
    QDoubleSpinBox* _y = nullptr;
    QPlainTextEdit* _text = nullptr;
    QPushButton* _delete = nullptr;
};

}  // namespace kalvo
