# Application services; each service folder adds its own files here.
include(services/app_state/sources.cmake)
include(services/photo_files.cmake)
include(services/url_opener/sources.cmake)
include(services/localization/sources.cmake)
include(services/accounts/sources.cmake)
list(APPEND KALVO_CORE_SOURCES
  services/core_seams.cpp services/core_seams.h
)
