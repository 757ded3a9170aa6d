list(APPEND KALVO_CORE_SOURCES
  core/settings/local_settings.cpp core/settings/local_settings.h
  core/settings/lan_mode.cpp core/settings/lan_mode.h
  core/settings/show_archived.cpp core/settings/show_archived.h
)
