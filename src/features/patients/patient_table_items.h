// The patients list's items, kept from one refresh to the next: an item is
// made again only when its patient changed (a notice of the patients store
// named it, or one named nothing), when what its pills read of the
// patient's done appointments changed, when its "last visit" count of
// days moved on, or when the texts every item shares changed (the
// language, the year, the user's role). Which patients are listed, and in
// what order, is read from the store at each refresh.
#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "common_widgets/data_table/data_table_item.h"
#include "core/named_changes.h"
#include "features/patients/patient.h"
#include "features/wiring/record_context.h"

namespace kalvo {

class Patients;

class PatientTableItems {
public:
    // The store outlives the items.
    explicit PatientTableItems(Patients& store);
    ~PatientTableItems();
    PatientTableItems(const PatientTableItems&) = delete;
    PatientTableItems& operator=(const PatientTableItems&) = delete;

    // The listed patients' items, in the store's order; those made before
    // and still sound are handed out again.
    std::vector<DataTableItem> items();
    // How many items were made in all.
    qint64 made() const { return _made; }

private:
    struct Kept {
        DataTableItem item;
        // What the pills were made from.
        DoneTotals done;
        // When the "last visit" count of days next moves on (wall clock).
        qint64 soundUntilMs = 0;
        // The record context the picture's folder was looked up under.
        RecordContext::Stamp pictureStamp;
    };
    // Whether items made under `a` read as those made under `b`, the
    // moment aside (each item tells when its count of days moves on).
    static bool sameTexts(const PatientLabelContext& a, const PatientLabelContext& b);
    static Kept make(const Patient& patient, const PatientLabelContext& context, const RecordContext::Stamp& stamp);
    bool sound(const Kept& kept, const Patient& patient, const DoneTotals& done, qint64 nowMs,
               const RecordContext::Stamp& stamp) const;

    Patients& _store;
    NamedChanges _changes;
    QHash<QString, Kept> _kept;
    PatientLabelContext _context;
    qint64 _made = 0;
};

}  // namespace kalvo
