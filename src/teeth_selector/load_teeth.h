// Reading the tooth document that ships inside the program into teeth.
#pragma once

#include <QByteArray>
#include <stdexcept>

#include "teeth_selector/tooth_set.h"

namespace kalvo {

// A tooth document that lacks its view box, a tooth's id or outline, or is
// not well-formed.
class TeethDocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's own document, compiled in.
inline constexpr const char* teethDocumentResource = ":/assets/teeth/teeth.svg";

// Parses the shipped document anew; every call gives fresh teeth, none selected.
ToothSet loadTeeth();

// The same for a document given as text.
ToothSet loadTeethFromDocument(const QByteArray& document);

}  // namespace kalvo
