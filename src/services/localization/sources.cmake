list(APPEND KALVO_CORE_SOURCES
  services/localization/direction.h
  services/localization/en.cpp services/localization/en.h
  services/localization/localization.cpp services/localization/localization.h
)
list(APPEND KALVO_CORE_RESOURCE_FILES
  ${PROJECT_SOURCE_DIR}/assets/translations/en.json
  ${PROJECT_SOURCE_DIR}/assets/translations/fr.json
  ${PROJECT_SOURCE_DIR}/assets/translations/ar.json
  ${PROJECT_SOURCE_DIR}/assets/translations/es.json
  ${PROJECT_SOURCE_DIR}/assets/translations/de.json
)
# Date patterns format in the interface language, so they build with it.
list(APPEND KALVO_CORE_SOURCES
  utils/date_patterns.cpp utils/date_patterns.h
)
