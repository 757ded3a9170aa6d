# Shared view elements.
list(APPEND KALVO_UI_SOURCES
  common_widgets/theme.cpp common_widgets/theme.h
  common_widgets/widget_seams.cpp common_widgets/widget_seams.h
  common_widgets/icons.cpp common_widgets/icons.h
  common_widgets/button_styles.cpp common_widgets/button_styles.h
  common_widgets/acrylic_surface.cpp common_widgets/acrylic_surface.h
  common_widgets/progress_ring.cpp common_widgets/progress_ring.h
  common_widgets/flow_layout.cpp common_widgets/flow_layout.h
  common_widgets/flyout.cpp common_widgets/flyout.h
  common_widgets/content_dialog.cpp common_widgets/content_dialog.h
  common_widgets/info_bar.cpp common_widgets/info_bar.h
  common_widgets/toggle_switch.cpp common_widgets/toggle_switch.h
  common_widgets/call_icon_button.cpp common_widgets/call_icon_button.h
  common_widgets/acrylic_button.cpp common_widgets/acrylic_button.h
  common_widgets/swipe_detector.cpp common_widgets/swipe_detector.h
  common_widgets/app_logo.cpp common_widgets/app_logo.h
  common_widgets/item_title.cpp common_widgets/item_title.h
)
list(APPEND KALVO_UI_RESOURCE_FILES
  ${PROJECT_SOURCE_DIR}/assets/images/logo.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/add.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/archive.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/back.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/calendar.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/chart.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/check.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/chevron_down.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/chevron_left.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/chevron_right.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/chevron_up.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/contact.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/delete.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/dismiss.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/doctor.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/edit.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/error.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/flask.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/forward.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/home.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/info.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/lock.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/menu.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/money.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/more.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/people.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/phone.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/refresh.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/restore.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/save.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/search.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/settings.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/sign_out.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/sort_down.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/sort_up.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/success.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/switcher.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/warning.svg
)
