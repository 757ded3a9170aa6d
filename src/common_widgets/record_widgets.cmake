# Record pickers, the appointment card and its list footer, the patient
# export and the error dialog of a refused save.
list(APPEND KALVO_CORE_SOURCES
  common_widgets/appointment_card/appointment_sections.cpp common_widgets/appointment_card/appointment_sections.h
  utils/patient_export.cpp utils/patient_export.h
)
list(APPEND KALVO_UI_SOURCES
  common_widgets/tap_handler.cpp common_widgets/tap_handler.h
  common_widgets/dialogs/save_error_dialog.cpp common_widgets/dialogs/save_error_dialog.h
  common_widgets/dialogs/export_patients_dialog.cpp common_widgets/dialogs/export_patients_dialog.h
  common_widgets/inputs/operators_picker.cpp common_widgets/inputs/operators_picker.h
  common_widgets/inputs/patient_picker.cpp common_widgets/inputs/patient_picker.h
  common_widgets/appointment_card/appointment_card.cpp common_widgets/appointment_card/appointment_card.h
  common_widgets/appointment_card/appointments_list_footer.cpp common_widgets/appointment_card/appointments_list_footer.h
)
