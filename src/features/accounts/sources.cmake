# The screens of the accounts: first registration, login, and the device
# permission switches card.
list(APPEND KALVO_UI_SOURCES
  features/accounts/initial_registration_screen.cpp features/accounts/initial_registration_screen.h
  features/accounts/login.cpp features/accounts/login.h
  features/accounts/permissions_settings.cpp features/accounts/permissions_settings.h
)
list(APPEND KALVO_UI_RESOURCE_FILES
  ${PROJECT_SOURCE_DIR}/assets/icons/eye.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/eye_off.svg
)
