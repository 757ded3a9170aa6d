# Small shared controls that follow the shell's state (routes, current user,
# show-archived switch).
list(APPEND KALVO_UI_SOURCES
  common_widgets/archive_toggle.cpp common_widgets/archive_toggle.h
  common_widgets/back_button.cpp common_widgets/back_button.h
  common_widgets/current_user_view.cpp common_widgets/current_user_view.h
)
