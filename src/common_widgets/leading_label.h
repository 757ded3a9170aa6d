// A QLabel places plain text by the text's own direction, so a Latin text
// in a right-to-left window sits at the label's left edge, away from the
// icon or caption beside it on the right. keepAtLeadingEdge places the text
// at the layout's leading edge instead (the text keeps its own reading
// direction) and keeps it there when the layout direction changes.
#pragma once

class QLabel;

namespace kalvo {

void keepAtLeadingEdge(QLabel* label);

}  // namespace kalvo
