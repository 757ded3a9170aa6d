// VisualPrescriptionEditor: the settings card in which the layout of this
// computer's printed prescription is arranged: the background image, the
// A5 sheet with its blocks, the selected block's panel, and the buttons
// that reset the layout and add custom text. Every change is saved at once
// into the per-computer settings; the layout is read from them only when
// the card is made.
#pragma once

#include <QFrame>
#include <memory>

class QPushButton;

namespace kalvo {

class LocalSettings;
class PrescriptionBlockPanel;
class PrescriptionCanvas;
class PrescriptionLayoutEditing;

class VisualPrescriptionEditor : public QFrame {
    Q_OBJECT
public:
    explicit VisualPrescriptionEditor(LocalSettings& settings, QWidget* parent = nullptr);
    // Over this computer's settings.
    explicit VisualPrescriptionEditor(QWidget* parent = nullptr);
    ~VisualPrescriptionEditor() override;

    PrescriptionLayoutEditing& editing() const { return *_editing; }
    PrescriptionCanvas* canvas() const { return _canvas; }
    PrescriptionBlockPanel* panel() const { return _panel; }
    QPushButton* uploadButton() const { return _upload; }
    QPushButton* removeButton() const { return _remove; }
    QPushButton* resetButton() const { return _reset; }
    QPushButton* addTextButton() const { return _addText; }

private:
    QWidget* buildHeading();
    QWidget* buildBackgroundSection();
    QWidget* buildActions();
    void pickBackground();
    // After a change of the list or the background: the sheet, the panel
    // and the Remove button show it.
    void showChange();

    std::unique_ptr<PrescriptionLayoutEditing> _editing;
    PrescriptionCanvas* _canvas = nullptr;
    PrescriptionBlockPanel* _panel = nullptr;
    QPushButton* _upload = nullptr;
    QPushButton* _remove = nullptr;
    QPushButton* _reset = nullptr;
    QPushButton* _addText = nullptr;
};

}  // namespace kalvo
