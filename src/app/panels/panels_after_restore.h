// What a restore leaves of the open panels. The restored data replaced the
// records they were opened on, so a panel without unsaved edits closes. A
// panel with unsaved edits stays open with them: nothing typed is lost, and
// a save refused while the restore ran asked to be made again afterwards.
// Once the stores hold the restored records, such a panel's edit starts
// from the restored record: the fields it edited keep their edits, every
// other field shows the restored value, and only a save writes anything.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace kalvo {

class Panel;

// Whether the panel's working record differs from what it was opened on or
// last saved as.
bool hasUnsavedEdits(const Panel& panel);

// Puts the panel's edit over the record its store holds now (nothing when
// the store holds none: a save then stores the working record as it is).
void startEditFromStoredRecord(Panel& panel);

// The JSON form of a record edited from `base` to `edited`, moved over
// `stored`: each key where `edited` differs from `base` (a key present in
// one and not the other included) takes the edited value, or is left out
// when the edit removed it; every other key takes `stored`'s.
nlohmann::ordered_json editsOverStored(const nlohmann::ordered_json& base, const nlohmann::ordered_json& edited,
                                       const nlohmann::ordered_json& stored);

}  // namespace kalvo
