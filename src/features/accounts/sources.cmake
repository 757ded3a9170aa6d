# The screens of the accounts: first registration, login, and the device
# permission switches card.
list(APPEND KALVO_UI_SOURCES
  features/accounts/initial_registration_screen.cpp features/accounts/initial_registration_screen.h
  features/accounts/icon_text_button.cpp features/accounts/icon_text_button.h
  features/accounts/login.cpp features/accounts/login.h
  features/accounts/part_switcher.cpp features/accounts/part_switcher.h
  features/accounts/permissions_settings.cpp features/accounts/permissions_settings.h
)
list(APPEND KALVO_UI_RESOURCE_FILES
  ${PROJECT_SOURCE_DIR}/assets/icons/eye.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/eye_off.svg
)
