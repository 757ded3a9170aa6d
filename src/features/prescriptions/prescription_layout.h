// The prescription layout of this computer: the JSON list of blocks kept in
// the per-computer setting prescriptionLayoutV2, read the way the layout
// editor reads it and the way printing reads it (they differ on values that
// are valid JSON but no list), and written back with its keys in a fixed
// order and every number with a fraction part (20.0).
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/json_readers.h"

namespace kalvo {

// One block of the layout: a JSON object, kept whole so that values the
// program did not write (a missing key, a text where a number belongs)
// survive an edit of another block.
class PrescriptionBlock {
public:
    PrescriptionBlock() : _json(Json::object()) {}
    explicit PrescriptionBlock(Json object) : _json(std::move(object)) {}

    // "type" when it is a text, else "".
    QString type() const;
    // "enabled" is the flag true: the block is drawn and printed.
    bool isEnabled() const;
    // The editor's switch: on when "enabled" is true or absent.
    bool switchedOn() const;
    // The number under `key`; none when it is absent or not a number.
    std::optional<double> number(const char* key) const;
    // Whether `key` is present (of any type).
    bool has(const char* key) const;
    // "text" when it is a text, else "".
    QString text() const;

    void setEnabled(bool enabled);
    void setNumber(const char* key, double value);
    void setText(const QString& text);

    const Json& json() const { return _json; }
    bool operator==(const PrescriptionBlock& other) const { return _json == other._json; }

private:
    Json _json;
};

using PrescriptionBlocks = std::vector<PrescriptionBlock>;

namespace prescription_layout {

// The width every block the editor makes has, in millimetres.
inline constexpr double kBlockWidthMm = 110.0;

// The five blocks of a new installation (patient, doctor, date,
// prescriptions, signature), all enabled.
PrescriptionBlocks defaults();
// What "Add Custom Text" appends.
PrescriptionBlock newCustomText();

// The editor's reading: a list whose elements are all objects is taken as
// it is (an empty list too); anything else (not JSON, another value, an
// element that is no object) gives the defaults.
PrescriptionBlocks forEditor(const QString& stored);
// Whether the editor's reading fell back on the defaults.
bool editorFallsBack(const QString& stored);

// Printing's reading: from a list, the elements whose "enabled" is true, in
// order; text that is not JSON, or a list holding a non-object, gives the
// defaults; a valid JSON value that is no list gives no blocks.
PrescriptionBlocks forPrinting(const QString& stored);

// The stored text: compact, the keys of each block in the order type,
// enabled, x, y, fontSize, width, text (then any others as they were), and
// every number written with its fraction part.
QString encode(const PrescriptionBlocks& blocks);

// The label key of a block type ("patientInfo" for "patient"); "" for a
// type the editor does not know, which is then shown as it is.
QString labelKey(const QString& type);

}  // namespace prescription_layout

}  // namespace kalvo
