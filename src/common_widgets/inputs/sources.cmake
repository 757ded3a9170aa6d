# Chip input, date and time picker and their dialogs; the small card parts
# and the photo import dialog.
list(APPEND KALVO_UI_SOURCES
  common_widgets/inputs/tag_input_item.h
  common_widgets/inputs/tag_chip.cpp common_widgets/inputs/tag_chip.h
  common_widgets/inputs/tag_input_widget.cpp common_widgets/inputs/tag_input_widget.h
  common_widgets/inputs/picker_dialogs.h
  common_widgets/inputs/standard_picker_dialogs.cpp common_widgets/inputs/standard_picker_dialogs.h
  common_widgets/inputs/date_time_picker.cpp common_widgets/inputs/date_time_picker.h
  common_widgets/payment_pill.cpp common_widgets/payment_pill.h
  common_widgets/time_difference.cpp common_widgets/time_difference.h
  common_widgets/dialogs/import_dialog.cpp common_widgets/dialogs/import_dialog.h
)
