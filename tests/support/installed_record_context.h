// Installs what records read (a lookup, an appointments index, an archive
// switch) for as long as it lives; the three must outlive it.
#pragma once

#include "features/wiring/record_context.h"
#include "support/installed_seam.h"

namespace kalvo::test {

class InstalledRecordContext {
public:
    InstalledRecordContext(RecordLookup& lookup, AppointmentIndex& index, ArchiveSwitch& archive)
        : _lookup(recordLookupSeam(), lookup), _index(appointmentIndexSeam(), index),
          _archive(archiveSwitchSeam(), archive) {}

private:
    InstalledSeam<RecordLookup> _lookup;
    InstalledSeam<AppointmentIndex> _index;
    InstalledSeam<ArchiveSwitch> _archive;
};

}  // namespace kalvo::test
