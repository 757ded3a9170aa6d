// The prescription layout editor's working state without its widgets: the
// working list of blocks, the selected block and the background image's
// path, and every edit the editor offers, each saved into this computer's
// settings as the editor saves it (a drag and a font-size slide only when
// they end). The list is read from the settings once, when made.
#pragma once

#include <QPointF>
#include <QString>
#include <optional>

#include "features/prescriptions/prescription_layout.h"

namespace kalvo {

class LocalSettings;

class PrescriptionLayoutEditing {
public:
    // The sheet is drawn at 2 pixels per millimetre.
    static constexpr double kPixelsPerMm = 2.0;
    static constexpr double kSheetWidthMm = 148.0;
    static constexpr double kSheetHeightMm = 210.0;
    // How far a dragged block's corner may go, in pixels: short of the
    // sheet's own edges so a tag stays on the sheet.
    static constexpr double kDragMaxLeft = 246.0;
    static constexpr double kDragMaxTop = 400.0;
    static constexpr double kMinFontSize = 8.0;
    static constexpr double kMaxFontSize = 20.0;

    explicit PrescriptionLayoutEditing(LocalSettings& settings);

    const PrescriptionBlocks& blocks() const { return _blocks; }
    std::optional<int> selection() const { return _selected; }
    // The selected block; none without a selection or when it lies past the
    // end of the list (after a reset shortened it).
    const PrescriptionBlock* selectedBlock() const;
    // "" without a background.
    const QString& background() const { return _background; }

    // The corner of a block as the canvas draws it, in pixels.
    static QPointF cornerPixels(const PrescriptionBlock& block);

    void select(int index);
    // Moves block `index` by `delta` pixels from where it was last drawn,
    // within the drag limits; saved only by endDrag().
    void dragBy(int index, QPointF delta);
    void endDrag();

    // These act on the selected block and do nothing without one.
    void setEnabled(bool enabled);
    // The slider's value while it moves; saved by commitFontSize().
    void setFontSize(double size);
    void commitFontSize();
    // Limited to the sheet: 0 to 148 across, 0 to 210 down.
    void setX(double mm);
    void setY(double mm);
    void setText(const QString& text);
    void deleteSelected();

    void addCustomText();
    void resetToDefault();
    void setBackground(const QString& path);
    void removeBackground();

private:
    bool selectionInList() const;
    PrescriptionBlock* selectedBlockForEdit();
    void save();

    LocalSettings& _settings;
    PrescriptionBlocks _blocks;
    std::optional<int> _selected;
    QString _background;
};

}  // namespace kalvo
