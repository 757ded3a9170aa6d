# The record types: the base record and its shared readers and printers,
# what records read of the stores, and one record type per kind beside its
# area's store.
list(APPEND KALVO_CORE_SOURCES
  core/model.cpp core/model.h
  core/record_error.h
  core/json_readers.cpp core/json_readers.h
  core/printed_form.cpp core/printed_form.h
  core/label_map.h
  core/record_context.cpp core/record_context.h
  features/dated_record.cpp features/dated_record.h
  features/patients/patient.cpp features/patients/patient.h
  features/appointments/appointment.cpp features/appointments/appointment.h
  features/appointments/appointment_tooth_entry.cpp features/appointments/appointment_tooth_entry.h
  features/appointments/appointment_list.cpp features/appointments/appointment_list.h
  features/doctors/doctor.cpp features/doctors/doctor.h
  features/expenses/expense.cpp features/expenses/expense.h
  features/labwork/labwork.cpp features/labwork/labwork.h
)
