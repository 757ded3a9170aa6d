/*
 * Sets a label's horizontal alignment from its layout direction, once at the call and again from
 * an event filter at each change of direction. The filter object is the label's child, so it goes
 * when the label does.
 */
#include "common_widgets/leading_label.h"

#include <QEvent>
#include <QLabel>

#include "utils/text_direction.h"

namespace kalvo {

namespace {

void align(QLabel* label) {
    label->setAlignment(leadingEdge(label->layoutDirection()) | (label->alignment() & Qt::AlignVertical_Mask));
}

class LeadingEdgeKeeper : public QObject {
public:
    explicit LeadingEdgeKeeper(QLabel* label) : QObject(label), _label(label) { label->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _label && event->type() == QEvent::LayoutDirectionChange) align(_label);
        // The event is only observed; returning true would keep it from the label itself.
        return false;
    }

private:
    QLabel* _label;
};

}  // namespace

void keepAtLeadingEdge(QLabel* label) {
    if (!label) return;
    align(label);
    // One keeper per label, however often it is asked.
    static const char* const kept = "keptAtLeadingEdge";
    if (label->property(kept).toBool()) return;
    label->setProperty(kept, true);
    new LeadingEdgeKeeper(label);
}

}  // namespace kalvo
