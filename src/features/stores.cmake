# The clinic-wide settings store and, beside each record type, its store;
# what records read of the stores, and the start-up of all of them.
list(APPEND KALVO_CORE_SOURCES
  features/settings/setting.cpp features/settings/setting.h
  features/settings/global_settings.cpp features/settings/global_settings.h
  features/distinct_values.h
  features/appointments/appointment_bucket_index.cpp features/appointments/appointment_bucket_index.h
  features/appointments/appointments.cpp features/appointments/appointments.h
  features/patients/patients.cpp features/patients/patients.h
  features/doctors/doctors.cpp features/doctors/doctors.h
  features/expenses/expenses.cpp features/expenses/expenses.h
  features/labwork/labworks.cpp features/labwork/labworks.h
  utils/store_record_context.cpp utils/store_record_context.h
  utils/initialize_stores.cpp utils/initialize_stores.h
)
