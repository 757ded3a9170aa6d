// One chosen value of a tag input: its label and a small remove button
// (keyed label + "_clear") on a rounded acrylic surface. A click outside
// the remove button reports a tap.
#pragma once

#include <functional>

#include "common_widgets/acrylic_surface.h"
#include "common_widgets/inputs/tag_input_item.h"

class QLabel;
class QToolButton;

namespace kalvo {

class TagChip : public AcrylicSurface {
    Q_OBJECT
public:
    TagChip(TagInputItem item, std::function<void()> onRemove, std::function<void()> onTap, QWidget* parent = nullptr);

    const TagInputItem& item() const { return _item; }
    QToolButton* removeButton() const { return _remove; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TagInputItem _item;
    std::function<void()> _onTap;
    QLabel* _label;
    QToolButton* _remove;
};

}  // namespace kalvo
