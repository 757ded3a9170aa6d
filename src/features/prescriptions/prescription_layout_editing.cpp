#include "features/prescriptions/prescription_layout_editing.h"

#include <algorithm>

#include "core/settings/local_settings.h"

namespace kalvo {

PrescriptionLayoutEditing::PrescriptionLayoutEditing(LocalSettings& settings)
    : _settings(settings),
      _blocks(prescription_layout::forEditor(settings.prescriptionLayoutV2)),
      _background(settings.prescriptionBackgroundImage) {}

bool PrescriptionLayoutEditing::selectionInList() const {
    return _selected && *_selected >= 0 && *_selected < int(_blocks.size());
}

const PrescriptionBlock* PrescriptionLayoutEditing::selectedBlock() const {
    return selectionInList() ? &_blocks[size_t(*_selected)] : nullptr;
}

PrescriptionBlock* PrescriptionLayoutEditing::selectedBlockForEdit() {
    return selectionInList() ? &_blocks[size_t(*_selected)] : nullptr;
}

QPointF PrescriptionLayoutEditing::cornerPixels(const PrescriptionBlock& block) {
    // A position that is no number is drawn at the sheet's edge.
    return QPointF(block.number("x").value_or(0) * kPixelsPerMm, block.number("y").value_or(0) * kPixelsPerMm);
}

void PrescriptionLayoutEditing::select(int index) { _selected = index; }

void PrescriptionLayoutEditing::dragBy(int index, QPointF delta) {
    if (index < 0 || index >= int(_blocks.size())) return;
    PrescriptionBlock& block = _blocks[size_t(index)];
    const QPointF corner = cornerPixels(block);
    const double left = std::clamp(corner.x() + delta.x(), 0.0, kDragMaxLeft);
    const double top = std::clamp(corner.y() + delta.y(), 0.0, kDragMaxTop);
    block.setNumber("x", left / kPixelsPerMm);
    block.setNumber("y", top / kPixelsPerMm);
}

void PrescriptionLayoutEditing::endDrag() { save(); }

void PrescriptionLayoutEditing::setEnabled(bool enabled) {
    if (PrescriptionBlock* block = selectedBlockForEdit()) {
        block->setEnabled(enabled);
        save();
    }
}

void PrescriptionLayoutEditing::setFontSize(double size) {
    if (PrescriptionBlock* block = selectedBlockForEdit()) block->setNumber("fontSize", size);
}

void PrescriptionLayoutEditing::commitFontSize() {
    if (selectedBlock()) save();
}

void PrescriptionLayoutEditing::setX(double mm) {
    if (PrescriptionBlock* block = selectedBlockForEdit()) {
        block->setNumber("x", std::clamp(mm, 0.0, kSheetWidthMm));
        save();
    }
}

void PrescriptionLayoutEditing::setY(double mm) {
    if (PrescriptionBlock* block = selectedBlockForEdit()) {
        block->setNumber("y", std::clamp(mm, 0.0, kSheetHeightMm));
        save();
    }
}

void PrescriptionLayoutEditing::setText(const QString& text) {
    if (PrescriptionBlock* block = selectedBlockForEdit()) {
        block->setText(text);
        save();
    }
}

void PrescriptionLayoutEditing::deleteSelected() {
    if (!selectedBlock()) return;
    _blocks.erase(_blocks.begin() + *_selected);
    _selected.reset();
    save();
}

void PrescriptionLayoutEditing::addCustomText() {
    _blocks.push_back(prescription_layout::newCustomText());
    save();
}

void PrescriptionLayoutEditing::resetToDefault() {
    _blocks = prescription_layout::defaults();
    save();
}

void PrescriptionLayoutEditing::setBackground(const QString& path) {
    _background = path;
    _settings.setPrescriptionBackgroundImage(path);
}

void PrescriptionLayoutEditing::removeBackground() { setBackground(QString()); }

void PrescriptionLayoutEditing::save() { _settings.setPrescriptionLayoutV2(prescription_layout::encode(_blocks)); }

}  // namespace kalvo
