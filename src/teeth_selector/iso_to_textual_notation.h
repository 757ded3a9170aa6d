// A tooth number read out as words in the interface language.
#pragma once

#include <QString>

namespace kalvo {

// "11" reads "Permanent Upper Right Central Incisor" in English: dentition,
// jaw, side and tooth, each looked up with `txt`.
QString isoToTextualNotation(const QString& id);

}  // namespace kalvo
