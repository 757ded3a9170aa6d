# The dialog frame: shared look, close button, blocking progress dialog.
list(APPEND KALVO_UI_SOURCES
  common_widgets/dialogs/dialog_styling.cpp common_widgets/dialogs/dialog_styling.h
  common_widgets/dialogs/close_button_in_dialog.cpp common_widgets/dialogs/close_button_in_dialog.h
  common_widgets/dialogs/loading_blocking_dialog.cpp common_widgets/dialogs/loading_blocking_dialog.h
)
