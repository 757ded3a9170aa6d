// The one reading of an amount typed into a box: the receipt's amount, the
// lab order's price and the appointment's price and paid amount. A number
// is digits with at most one decimal separator, "." or "," whatever the
// language, and a leading minus where the box takes a sign. A box lets in
// every digit and separator typed, a second separator too, so nothing
// typed is ever dropped: "1.234,5" stays as it was typed and holds no
// number, where dropping the comma would make it 1.2345.
#pragma once

#include <QString>
#include <optional>

namespace kalvo::typed_amount {

enum class Sign { refused, allowed };

// Whether a box lets `text` in as it is typed or pasted: digits and
// separators only, after a leading minus where the sign is allowed.
bool mayHold(const QString& text, Sign sign);

// The number `text` stands for; none for a text without one, such as "",
// ",", "-", "1.2.3" or "1.234,5", and none beyond the range of a double.
std::optional<double> read(const QString& text, Sign sign);

// An amount as a box writes it: a whole amount without decimals ("150"),
// any other with the decimals it has ("99.9"); both read back the same.
QString written(double amount);

}  // namespace kalvo::typed_amount
