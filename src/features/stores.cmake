# The clinic-wide settings store and, beside each record type, its store.
list(APPEND KALVO_CORE_SOURCES
  features/settings/setting.cpp features/settings/setting.h
  features/settings/global_settings.cpp features/settings/global_settings.h
)
