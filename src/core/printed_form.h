// How values print where they are shown or compared as text: numbers in
// their shortest round-trip form with ".0" for whole values (150.0), lists
// as "[a, b]".
#pragma once

#include <QString>
#include <QStringList>

namespace kalvo {

// 150 -> "150.0", 12.5 -> "12.5", 1500000 -> "1500000.0", 1e21 -> "1e+21",
// 1e-7 -> "1e-7"; "NaN", "Infinity", "-Infinity".
QString printNumber(double value);

// ["a", "b"] -> "[a, b]"; [""] prints like [] ("[]").
QString printedList(const QStringList& list);

}  // namespace kalvo
